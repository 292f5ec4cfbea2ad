// Spreads independent pieces of work over the machine's cores and waits for all of
// them. Only for work that touches no shared state and no kernel: the kernel layer
// takes one thread at a time.
#pragma once

#include <cstddef>
#include <functional>

namespace zp {

// Calls work(i) once for every i below count, on up to one thread per core (the
// calling thread among them); returns when every call has returned. Below
// piecesPerThread pieces per extra thread the work stays on the calling thread.
// work must not throw.
void parallelFor(std::size_t count, std::function<void(std::size_t)> const& work, std::size_t piecesPerThread = 8);

}  // namespace zp
