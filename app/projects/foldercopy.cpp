/*
 * Rebuilds a folder tree in a new place and stops at the first error, which it hands back. The
 * walk makes each sub-folder before entering it and passes regular files to copyFile. Whatever was
 * copied before a failure stays in the destination for the caller to clear.
 */
#include "app/projects/foldercopy.h"

#include "engine/base/writeall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Reads errno, so it must directly follow the failed call; a return builds this value before the
// Descriptor destructors can close anything.
std::error_code lastError() { return {errno, std::generic_category()}; }

// Closes its descriptor on every path.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::optional<std::error_code> copyFile(fs::path const& from, fs::path const& to) {
    Descriptor in{::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    struct stat status {};
    if (in.fd < 0 || ::fstat(in.fd, &status) != 0) return lastError();
    Descriptor out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 0777)};
    if (out.fd < 0) return lastError();
    std::array<char, 1 << 16> buffer{};
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lastError();
        if (n == 0) break;
        if (!zp::writeAll(out.fd, buffer.data(), std::size_t(n))) return lastError();
    }
    // A file system that takes the bytes late says so only here.
    const int fd = std::exchange(out.fd, -1);
    // out.fd is already -1 here, so the destructor does not close the same number again.
    if (::close(fd) != 0) return lastError();
    return std::nullopt;
}

}  // namespace

std::optional<std::error_code> copyFolder(fs::path const& from, fs::path const& to) {
    std::error_code error;
    // An existing folder makes create_directory answer false with no error set; that becomes
    // file_exists, so nothing is merged into it.
    if (!fs::create_directory(to, error)) return error ? error : std::make_error_code(std::errc::file_exists);
    fs::recursive_directory_iterator entries(from, error);
    for (; !error && entries != fs::recursive_directory_iterator(); entries.increment(error)) {
        const fs::path target = to / entries->path().lexically_relative(from);
        const fs::file_status status = entries->symlink_status(error);
        if (error) return error;
        if (fs::is_directory(status)) {
            if (!fs::create_directory(target, error) && !error) error = std::make_error_code(std::errc::file_exists);
            if (error) return error;
        } else if (fs::is_regular_file(status)) {
            if (auto failed = copyFile(entries->path(), target)) return failed;
        } else {
            // A link, pipe or device is no part of a project: copying it would follow or block.
            return std::make_error_code(std::errc::not_supported);
        }
    }
    // A failed increment ends the loop with error set; without this test a half-walked tree would
    // pass for success.
    if (error) return error;
    return std::nullopt;
}
