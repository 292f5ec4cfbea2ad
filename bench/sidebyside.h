// Our code and a reference doing the same work, timed in turn within each iteration,
// so that load from other processes falls on both alike; the benchmark reports our
// time and the medians' ratio ("ratio", ours over the reference) as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

class SideBySide {
public:
    // Runs and times one side; returns its seconds. Never inlined, so that a profile
    // (callgrind on one core) gives each side's instructions as one function's.
    template <class Work> [[gnu::noinline]] double ours(Work&& work) { return timed(oursSeconds, work); }
    template <class Work> [[gnu::noinline]] double reference(Work&& work) { return timed(referenceSeconds, work); }

    // Our last time as the iteration's time (for benchmarks that use manual time).
    void setIterationTime(benchmark::State& state) const {
        if (!oursSeconds.empty()) state.SetIterationTime(oursSeconds.back());
    }

    void report(benchmark::State& state) const {
        if (oursSeconds.empty() || referenceSeconds.empty()) return;
        const double o = median(oursSeconds), r = median(referenceSeconds);
        state.counters["ours_ms"] = o * 1e3;
        state.counters["reference_ms"] = r * 1e3;
        if (r > 0) state.counters["ratio"] = o / r;
    }

private:
    template <class Work> static double timed(std::vector<double>& into, Work&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        into.push_back(seconds);
        return seconds;
    }
    static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    std::vector<double> oursSeconds, referenceSeconds;
};

}  // namespace bench
