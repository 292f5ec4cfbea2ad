// What a stretch of work cost the whole process beyond wall time: CPU time of all its
// threads, page faults and context switches, so a side-by-side can tell more work from
// waiting or from work spread over the thread pool.
#pragma once

#include <sys/resource.h>

#include <ctime>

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

}  // namespace bench
