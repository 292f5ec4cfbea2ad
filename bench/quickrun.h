// The benchmark program's quick run, which the test suite makes with MORVEL_BENCH_QUICK
// set: every benchmark runs once on its smallest inputs, so that a fixture the program
// no longer accepts fails the suite instead of rotting unseen.
#pragma once

namespace bench {

bool quickRun();

// The iterations a benchmark fixes for itself; one in a quick run.
int iterations(int full);

// The full size, or the small one in a quick run.
template <class T> T sized(T full, T quick) { return quickRun() ? quick : full; }

}  // namespace bench
