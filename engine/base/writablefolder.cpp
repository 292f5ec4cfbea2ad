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

std::optional<std::error_code> whyFileCannotBeWritten(std::filesystem::path const& folder, std::size_t bytes) {
    std::string probe = (folder / ".write-check-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return std::error_code(errno, std::generic_category());
    std::optional<std::error_code> why;
    const std::string text(bytes, '\n');
    std::size_t written = 0;
    while (!why && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) why = std::error_code(n < 0 ? errno : EIO, std::generic_category());
        else written += std::size_t(n);
    }
    if (!why && ::fsync(fd) != 0) why = std::error_code(errno, std::generic_category());
    if (::close(fd) != 0 && !why) why = std::error_code(errno, std::generic_category());
    ::unlink(probe.c_str());
    return why;
}

}  // namespace zp
