// Whether a file this process opened is still the one at its path: another process
// may have removed it, or put another file there, since it was opened.
#pragma once

#include <filesystem>

namespace zp {

// False when the file behind fd has been removed, or its path now names another file
// (a symbolic link to it included).
bool isStillAt(int fd, std::filesystem::path const& path);

}  // namespace zp
