/*
 * Cuts fixed iteration counts to one while MORVEL_BENCH_QUICK is set, nonempty and doesn't start
 * with 0.
 */
#include "bench/quickrun.h"

#include <cstdlib>

namespace bench {

bool quickRun() {
    const char* value = std::getenv("MORVEL_BENCH_QUICK");
    return value && *value && *value != '0';
}

int iterations(int full) { return quickRun() ? 1 : full; }

}  // namespace bench
