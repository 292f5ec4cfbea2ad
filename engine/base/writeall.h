// Writes a block to a file descriptor whole: a write the system takes in part is
// continued, an interrupted one tried again. A disk that fills takes part of a block
// and says nothing; only the next write fails with the system's reason.
#pragma once

#include <cstddef>

namespace zp {

// False with errno holding the system's reason (EIO when a write took nothing).
bool writeAll(int fd, void const* data, std::size_t size);

}  // namespace zp
