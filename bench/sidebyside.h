// Our code and a reference doing the same work, timed in turn within each iteration,
// so that load from other processes falls on both alike; the benchmark reports our
// time and the medians' ratio ("ratio", ours over the reference) as counters, with the
// medians of each side's costs beside them (bench/processtime.h).
#pragma once

#include "bench/processtime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace bench {

class SideBySide {
public:
    // Runs and times one side; returns its seconds. Never inlined, so that a profile
    // (callgrind on one core) gives each side's instructions as one function's.
    template <class Work> [[gnu::noinline]] double ours(Work&& work) { return timed(oursSeconds, oursCosts, work); }
    // With MORVEL_BENCH_OURS_ONLY set the reference is left to a process of its own
    // (morvel_occt_bench, run in turn by bench/side-by-side-processes).
    template <class Work> [[gnu::noinline]] double reference(Work&& work) {
        if (!referenceRuns()) return 0;
        return timed(referenceSeconds, referenceCosts, work);
    }
    // Whether the reference runs here: when not, a row makes none of its shapes either,
    // so that our process holds no more than ours.
    static bool referenceRuns() {
        const char* value = std::getenv("MORVEL_BENCH_OURS_ONLY");
        return !(value && *value && *value != '0');
    }

    // Our last time as the iteration's time (for benchmarks that use manual time).
    void setIterationTime(benchmark::State& state) const {
        if (!oursSeconds.empty()) state.SetIterationTime(oursSeconds.back());
    }

    void report(benchmark::State& state) const {
        if (oursSeconds.empty()) return;
        const double o = medianOf(oursSeconds);
        state.counters["ours_ms"] = o * 1e3;
        reportCosts(state, "ours", oursCosts);
        if (referenceSeconds.empty()) return;
        const double r = medianOf(referenceSeconds);
        state.counters["reference_ms"] = r * 1e3;
        reportCosts(state, "reference", referenceCosts);
        if (r > 0) state.counters["ratio"] = o / r;
    }

private:
    template <class Work> static double timed(std::vector<double>& into, std::vector<ProcessCost>& costs, Work&& work) {
        const ProcessCost before = ProcessCost::now();
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        costs.push_back(ProcessCost::now() - before);
        into.push_back(seconds);
        return seconds;
    }
    std::vector<double> oursSeconds, referenceSeconds;
    std::vector<ProcessCost> oursCosts, referenceCosts;
};

}  // namespace bench
