#include "engine/base/writablefolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace zp {

std::optional<std::error_code> whyFolderIsNotWritable(std::filesystem::path const& folder) {
    std::string probe = (folder / ".write-check-XXXXXX").string();
    if (!::mkdtemp(probe.data())) return std::error_code(errno, std::generic_category());
    ::rmdir(probe.c_str());
    return std::nullopt;
}

}  // namespace zp
