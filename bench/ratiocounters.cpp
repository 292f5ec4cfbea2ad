// The ratio counters of benchmarks measured against a reference of their own, and
// the program's entry, which reports through them.
#include "bench/ratiocounters.h"

#include "bench/displaycheck.h"
#include "bench/quickrun.h"
#include "engine/base/dispatch.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace bench {

// Each entry names the measured benchmark first and its reference second, spelled as pairName()
// gives them; a name that matches no run simply yields no ratio. One reference may serve several
// entries, as Base64WholeBlockReference does for encoding and decoding.
std::vector<RatioPair> const& ratioPairs() {
    static const std::vector<RatioPair> pairs = {
        {"BM_ExtrudeToolTypedDistanceAgainst500Faces", "BM_OcctPrismCutAndFineMeshAgainst500Faces"},
        {"BM_BooleanToolPreviewOfTwo500FacePlates", "BM_OcctFuseAndFineMeshOfTwo500FacePlates"},
        {"BM_LayerBooleanOfTwo500FacePlates", "BM_OcctFuseAndFineMeshOfTwo500FacePlates"},
        {"BM_EngineExtrudePreviewAgainst500Faces", "BM_OcctPrismAndCutAgainst500Faces"},
        {"WorkerUpdateToDelivery", "PlainCopyOfAMillionTriangles"},
        {"HoverReportThroughController", "HoverInTheStoreReference"},
        {"RoundTripThousandCurves", "RoundTripThousandCurvesReference"},
        {"BM_MeshToBody", "BM_MeshToBody_OcctSewing"},
        {"BM_StlExportOfMeshElement", "BM_StlExport_OcctMesherAndWriter"},
        {"FlattenTenThousandArcs", "FlattenTenThousandArcsReference"},
        {"BM_LoftTwoOctagons_Layer", "BM_LoftTwoOctagons_Occt"},
        {"BM_HollowOf200FacePlate_Layer", "BM_HollowOf200FacePlate_Occt"},
        {"BM_BlendRadiusChange_Layer", "BM_BlendRadiusChange_Occt"},
        {"MeshTrianglesEncode", "Base64WholeBlockReference"},
        {"MeshTrianglesDecode", "Base64WholeBlockReference"},
        {"BM_LayerOffsetOf50SegmentContour", "BM_OcctOffsetOf50SegmentContour"},
        {"BM_LayerProjectEdgesOf200Faces", "BM_OcctProjectEdgesOf200Faces"},
        {"BM_LayerRevolveAndCutAgainst500Faces", "BM_OcctRevolAndCutAgainst500Faces"},
        {"SketchCommitRectangleInto250Curves", "OcctSplitterImprintOf254Curves"},
        {"BM_StoreAppendOneAutocommitEach", "BM_SqliteInsertOneAutocommitEach"},
        {"BM_CommandOf100RowsInOneTransaction", "BM_CommandOf100RowsAsAutocommits"},
        {"BM_StoreUpdate500kTriangles100kSegments", "BM_PlainCopy500kTriangles100kSegments"},
        {"FrameCameraWork", "MatrixProductReference"},
        {"ZephanIdHash", "PackedKeyHashReference"},
    };
    return pairs;
}

// Built from the function name and arguments alone, because the full run name also carries
// suffixes such as "/iterations:5" that would never match the table. A benchmark with argument 8
// becomes "Name/8".
std::string pairName(benchmark::BenchmarkReporter::Run const& run) {
    return run.run_name.args.empty() ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
}

RatioReporter::RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, std::vector<RatioPair> pairs)
    : inner(std::move(inner)), pairs(std::move(pairs)) {}

bool RatioReporter::ReportContext(Context const& context) { return inner->ReportContext(context); }

// Splits a batch in two: timed runs that have a reference are held back, the rest go to the inner
// reporter at once. release() follows every batch, so a held run is printed as soon as its
// reference has been timed, whichever of the two ran first.
void RatioReporter::ReportRuns(std::vector<Run> const& runs) {
    std::vector<Run> now;
    for (Run const& run : runs) {
        // Dropped from the report and kept out of the failure count, so a quick run on a machine
        // without a display can still succeed.
        if (run.error_occurred && run.error_message == kNeedsDisplay) {
            ++withoutDisplay;
            continue;
        }
        // A failed run is counted but still passed on, so its error message is printed.
        if (run.error_occurred) ++failed;
        // Aggregates such as means and medians are not iteration runs; they are neither timed here
        // nor held. The iteration check keeps the division below from dividing by zero.
        const bool timed = run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0;
        // The accumulated time covers all iterations: 2 s over 100 of them is stored as 0.02. A
        // repetition under the same name replaces the earlier value.
        if (timed) secondsPerIteration[pairName(run)] = run.real_accumulated_time / double(run.iterations);
        const bool ours = timed && std::any_of(pairs.begin(), pairs.end(),
                                               [&](RatioPair const& p) { return p.ours == pairName(run); });
        (ours ? held : now).push_back(run);
    }
    if (!now.empty()) inner->ReportRuns(now);
    release();
    // The next benchmark starts on the built-in main queue, which engine benchmarks
    // drain themselves; those on Qt's loop install it again through benchApplication().
    zp::setMainQueueExecutor(nullptr);
}

void RatioReporter::release() {
    std::vector<Run> ready, waiting;
    for (Run& run : held) {
        const std::string name = pairName(run);
        // Zero means that no reference time is known yet, and such a run goes back to waiting.
        double reference = 0;
        for (RatioPair const& p : pairs)
            if (p.ours == name && secondsPerIteration.contains(p.reference)) reference = secondsPerIteration[p.reference];
        if (reference > 0) {
            // Above 1 means slower than the reference: 0.03 s against 0.02 s gives 1.5. The run's
            // own time is present, since only timed runs are ever held.
            run.counters["ratio"] = secondsPerIteration[name] / reference;
            ready.push_back(std::move(run));
        } else {
            waiting.push_back(std::move(run));
        }
    }
    // Replaced only after the loop, which moves runs out of the old vector while walking it.
    held = std::move(waiting);
    if (!ready.empty()) inner->ReportRuns(ready);
}

void RatioReporter::Finalize() {
    // Runs whose reference never ran, for instance because a filter left it out, are still
    // reported, without a ratio. This must come before the inner Finalize(), which closes the
    // report.
    if (!held.empty()) inner->ReportRuns(held);
    held.clear();
    inner->Finalize();
    if (withoutDisplay > 0)
        GetErrorStream() << withoutDisplay << " benchmarks that draw were skipped: no display (run under xvfb-run)\n";
}

}  // namespace bench

namespace {

// Picks the inner reporter from the format flag by exact match, with the console as fallback,
// because the library does not apply that flag to a reporter handed to it. Colour is used only
// when standard output is a terminal.
std::unique_ptr<benchmark::BenchmarkReporter> reporterFor(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--benchmark_format=json") == 0) return std::make_unique<benchmark::JSONReporter>();
        if (std::strcmp(argv[i], "--benchmark_format=csv") == 0) return std::make_unique<benchmark::CSVReporter>();
    }
    return std::make_unique<benchmark::ConsoleReporter>(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                                              : benchmark::ConsoleReporter::OO_None);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before Initialize(), which removes the flags it recognises from argv; afterwards
    // the format flag could no longer be found.
    auto inner = reporterFor(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RatioReporter reporter(std::move(inner), bench::ratioPairs());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The suite's quick run fails on any benchmark that could not run its fixture.
    return bench::quickRun() && reporter.failures() > 0 ? 1 : 0;
}
