// Benchmarks whose reference runs as a benchmark of its own: each of ours is listed
// with its reference, and the report gives our row a "ratio" counter (our time over
// the reference's, both per iteration), so no reader has to divide.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// Ours and its reference, as benchmark names with their arguments ("BM_X/200000").
struct RatioPair {
    std::string ours;
    std::string reference;
};

std::vector<RatioPair> const& ratioPairs();

// Passes every row on to the reporter it wraps, holding one of ours until its
// reference has run; a row whose partner never runs goes out as it is at the end.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, std::vector<RatioPair> pairs);

    bool ReportContext(Context const& context) override;
    void ReportRuns(std::vector<Run> const& runs) override;
    void Finalize() override;

    // Rows that stopped with an error, other than for want of a display.
    int failures() const { return failed; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> inner;
    std::vector<RatioPair> pairs;
    std::map<std::string, double> secondsPerIteration;  // rows seen so far
    std::vector<Run> held;                               // ours, waiting for its reference
    int withoutDisplay = 0;                              // rows skipped for want of a display
    int failed = 0;

    void release();
};

// The name a pair table uses for a row: function name and arguments.
std::string pairName(benchmark::BenchmarkReporter::Run const& run);

}  // namespace bench
