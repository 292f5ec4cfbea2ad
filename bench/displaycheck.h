// Benchmarks that draw need a display (xvfb-run will do); without one they skip with
// this message, and the program's reporter folds all such skips into one line.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace bench {

inline constexpr char kNeedsDisplay[] = "needs a display";

// False, with the run skipped, when there is no display to draw on.
inline bool hasDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError(kNeedsDisplay);
    return false;
}

}  // namespace bench
