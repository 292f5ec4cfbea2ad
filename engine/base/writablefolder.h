// Whether new files can be made in a folder, found by making one there and removing
// it: rights, an immutable folder and a read-only or full file system all show, for a
// process with every right too, which a look at the folder's rights would miss.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <system_error>

namespace zp {

// None when an entry could be made (and was removed again); else the system's reason.
std::optional<std::error_code> whyFolderIsNotWritable(std::filesystem::path const& folder);

// None when a file of that many bytes could be written there (and was removed again);
// else the system's reason, a full disk or a size limit included.
std::optional<std::error_code> whyFileCannotBeWritten(std::filesystem::path const& folder, std::size_t bytes);

}  // namespace zp
