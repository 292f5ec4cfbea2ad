// The bytes the process holds in live heap blocks, after freed pages went back:
// what a test of memory that must be given back compares, since the resident size
// also counts pages the allocator keeps.
#pragma once

#include <malloc.h>

#include <cstddef>

namespace zp::test {

inline std::size_t liveHeapBytes() {
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small blocks and the ones mapped on their own
}

inline double megabytes(std::size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

}  // namespace zp::test
