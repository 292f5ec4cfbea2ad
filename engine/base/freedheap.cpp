#include "engine/base/freedheap.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zp {

void mapLargeBlocksOnTheirOwn() {
#if defined(__GLIBC__)
    // A fixed threshold: glibc otherwise raises it to 32 MB after the first large free.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

void returnFreedHeapPages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace zp
