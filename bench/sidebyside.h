// Our code and a reference doing the same work, timed in turn within each iteration,
// so that load from other processes falls on both alike; the benchmark reports our
// time and the medians' ratio ("ratio", ours over the reference) as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace bench {

class SideBySide {
public:
    // Runs and times one side; returns its seconds. Never inlined, so that a profile
    // (callgrind on one core) gives each side's instructions as one function's.
    template <class Work> [[gnu::noinline]] double ours(Work&& work) { return timed(oursSeconds, work); }
    // With MORVEL_BENCH_OURS_ONLY set the reference is left to a process of its own
    // (morvel_occt_bench, run in turn by bench/side-by-side-processes).
    template <class Work> [[gnu::noinline]] double reference(Work&& work) {
        if (oursOnly()) return 0;
        return timed(referenceSeconds, work);
    }

    // Our last time as the iteration's time (for benchmarks that use manual time).
    void setIterationTime(benchmark::State& state) const {
        if (!oursSeconds.empty()) state.SetIterationTime(oursSeconds.back());
    }

    void report(benchmark::State& state) const {
        if (oursSeconds.empty()) return;
        const double o = median(oursSeconds);
        state.counters["ours_ms"] = o * 1e3;
        if (referenceSeconds.empty()) return;
        const double r = median(referenceSeconds);
        state.counters["reference_ms"] = r * 1e3;
        if (r > 0) state.counters["ratio"] = o / r;
    }

    static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

private:
    static bool oursOnly() {
        const char* value = std::getenv("MORVEL_BENCH_OURS_ONLY");
        return value && *value && *value != '0';
    }
    template <class Work> static double timed(std::vector<double>& into, Work&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        into.push_back(seconds);
        return seconds;
    }
    std::vector<double> oursSeconds, referenceSeconds;
};

}  // namespace bench
