// The phases of one timed piece of work (a write and the read of what it wrote), each
// timed apart and reported as its median beside the whole: a ratio of the whole can
// hide which phase it comes from.
#pragma once

#include "bench/sidebyside.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace bench {

class PhaseTimes {
public:
    template <class Work> void time(const std::string& phase, Work&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds_[phase].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }

    // Counters named side_phase_ms ("ours_write_ms", "reference_read_ms").
    void report(benchmark::State& state, const std::string& side) const {
        for (const auto& [phase, values] : seconds_) state.counters[side + "_" + phase + "_ms"] = medianOf(values) * 1e3;
    }

private:
    std::map<std::string, std::vector<double>> seconds_;
};

}  // namespace bench
