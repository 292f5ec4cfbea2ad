/*
 * Repeats write until the whole block is taken, stepping past what each call accepted; a size of
 * zero succeeds without a call.
 */
#include "engine/base/writeall.h"

#include <unistd.h>

#include <cerrno>

namespace zp {

bool writeAll(int fd, void const* data, std::size_t size) {
    auto const* next = static_cast<char const*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, next, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write returning 0 sets no errno, so callers would otherwise read a stale one.
            if (n == 0) errno = EIO;
            return false;
        }
        next += n;
        size -= std::size_t(n);
    }
    return true;
}

}  // namespace zp
