// What a stretch of work cost the whole process beyond wall time: CPU time of all its
// threads, page faults and context switches, so a side-by-side can tell more work from
// waiting or from work spread over the thread pool.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace bench {

struct ProcessCost {
    double cpuSeconds = 0;
    long minorFaults = 0;
    long contextSwitches = 0;

    static ProcessCost now() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return {double(t.tv_sec) + double(t.tv_nsec) * 1e-9, usage.ru_minflt, usage.ru_nvcsw + usage.ru_nivcsw};
    }
    ProcessCost operator-(const ProcessCost& earlier) const {
        return {cpuSeconds - earlier.cpuSeconds, minorFaults - earlier.minorFaults,
                contextSwitches - earlier.contextSwitches};
    }
};

inline double medianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The medians of one side's costs as counters: side_cpu_ms, side_faults, side_switches.
inline void reportCosts(benchmark::State& state, const std::string& side, const std::vector<ProcessCost>& costs) {
    std::vector<double> cpu, faults, switches;
    for (const ProcessCost& c : costs) {
        cpu.push_back(c.cpuSeconds);
        faults.push_back(double(c.minorFaults));
        switches.push_back(double(c.contextSwitches));
    }
    state.counters[side + "_cpu_ms"] = medianOf(cpu) * 1e3;
    state.counters[side + "_faults"] = medianOf(faults);
    state.counters[side + "_switches"] = medianOf(switches);
}

}  // namespace bench
