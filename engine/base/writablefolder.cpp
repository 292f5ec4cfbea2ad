/*
 * Tries a folder by really making an entry in it, either a directory or a file that is written and
 * synced, then removes the entry and returns errno as an error code.
 */
#include "engine/base/writablefolder.h"

#include "engine/base/writeall.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace zp {

std::optional<std::error_code> whyFolderIsNotWritable(std::filesystem::path const& folder) {
    // mkdtemp fills in the X's in place, so the string must be writable and afterwards holds the
    // name to remove.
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
    // The error is stored at once, since close and unlink may overwrite errno. fsync brings out
    // failures that write has not yet reported.
    if (!writeAll(fd, text.data(), text.size()) || ::fsync(fd) != 0) why = std::error_code(errno, std::generic_category());
    // A failing close counts too, but does not replace an earlier reason.
    if (::close(fd) != 0 && !why) why = std::error_code(errno, std::generic_category());
    ::unlink(probe.c_str());
    return why;
}

}  // namespace zp
