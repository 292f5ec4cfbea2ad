// morvel_occt_bench: the OCCT side of morvel_bench's side-by-side rows in a process of
// its own, built against OCCT alone. Rows carry the names of ours and report the
// median of their iterations as "reference_ms"; bench/side-by-side-processes runs the
// two programs in turn and divides.
#include "bench/electronicpart.h"
#include "bench/modellingshapes.h"
#include "bench/occtfacetedsolid.h"
#include "bench/phasetimes.h"
#include "bench/processtime.h"

#include <BinTools.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace bench::modelling;

// Times each iteration's work and reports the median, with the medians of its costs
// (bench/processtime.h).
template <class Work> void timeEach(benchmark::State& state, Work&& work) {
    std::vector<double> seconds;
    std::vector<bench::ProcessCost> costs;
    for (auto _ : state) {
        const bench::ProcessCost before = bench::ProcessCost::now();
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        costs.push_back(bench::ProcessCost::now() - before);
        state.SetIterationTime(seconds.back());
    }
    if (seconds.empty()) return;
    state.counters["reference_ms"] = bench::medianOf(seconds) * 1e3;
    bench::reportCosts(state, "reference", costs);
}

void ExtrudePreviewPocketAcross16Holes(benchmark::State& state) {
    const TopoDS_Shape plate = occtPlate();
    timeEach(state, [&] { benchmark::DoNotOptimize(occtSquareOnPlate(plate, -kDepth)); });
}

void ExtrudePreviewBossOver16Holes(benchmark::State& state) {
    const TopoDS_Shape plate = occtPlate();
    timeEach(state, [&] { benchmark::DoNotOptimize(occtSquareOnPlate(plate, kDepth)); });
}

void SubtractOf247Cylinders(benchmark::State& state) {
    timeEach(state, [&] { benchmark::DoNotOptimize(occtSubtract247Cylinders()); });
}

void SubtractOf247ExtrudedCircles(benchmark::State& state) {
    timeEach(state, [&] { benchmark::DoNotOptimize(occtSubtract247CirclePrisms()); });
}

void PocketPreviewOnPerforatedBlock(benchmark::State& state, PerforatedPocket shape) {
    const TopoDS_Shape block = occtPerforatedBlock(shape);
    timeEach(state, [&] { benchmark::DoNotOptimize(occtPocketIntoPerforatedBlock(block, shape)); });
}

void ExtrudePreviewPocketInto500FaceBlock(benchmark::State& state) {
    const TopoDS_Shape block = occtSubtract247Cylinders();
    timeEach(state, [&] { benchmark::DoNotOptimize(occtPocketIntoBlock(block)); });
}

// The shape of a STEP file as the reader gives it, written to memory and read back; a
// file of the bench's own is removed once read.
void roundTripOfStepFile(benchmark::State& state, const std::string& step, bool ownFile) {
    // The translator's reports would land in the rows' output.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    STEPControl_Reader reader;
    // A file that cannot be read gives no shape (transferring from it would crash).
    const bool read = reader.ReadFile(step.c_str()) == IFSelect_RetDone;
    if (read) reader.TransferRoots();
    const TopoDS_Shape shape = read ? reader.OneShape() : TopoDS_Shape();
    if (ownFile) std::filesystem::remove(step);
    if (shape.IsNull()) return state.SkipWithError("no shape");
    size_t bytes = 0;
    bench::PhaseTimes phases;
    timeEach(state, [&] {
        std::stringstream stream;
        phases.time("write", [&] {
            BinTools::Write(shape, stream, Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
        });
        bytes = stream.str().size();
        phases.time("read", [&] {
            TopoDS_Shape read;
            BinTools::Read(read, stream);
            benchmark::DoNotOptimize(read);
        });
    });
    phases.report(state, "reference");
    state.counters["reference_KB"] = double(bytes) / 1024;
}

// The STEP file named by MORVEL_BENCH_STEP, else the plate written to STEP here (ours
// reads the plate from a file of our own writer).
void BM_TransmitRoundTripOfImportedStepBody(benchmark::State& state) {
    // The writer's reports would land in the rows' output too.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    const char* named = std::getenv("MORVEL_BENCH_STEP");
    if (named && *named) return roundTripOfStepFile(state, named, false);
    const std::string step = (std::filesystem::temp_directory_path() / "morvel-occt-bench-transmit.step").string();
    STEPControl_Writer writer;
    writer.Transfer(occtPlate(), STEPControl_AsIs);
    writer.Write(step.c_str());
    roundTripOfStepFile(state, step, true);
}

// The same file as ours reads: both write it with OCCT's STEP writer.
void BM_TransmitRoundTripOfElectronicPartStep(benchmark::State& state) {
    const std::string step = (std::filesystem::temp_directory_path() / "morvel-occt-bench-transmit-part.step").string();
    if (!bench::writeElectronicPartStep(step)) return state.SkipWithError("the part's STEP file was not written");
    roundTripOfStepFile(state, step, true);
}

// OCCT's faceted build of a sample mesh of the occt-misc package, read by OCCT's own
// STL reader outside the timing as ours reads it outside its own.
void BM_MeshFileToBody(benchmark::State& state, const char* file) {
    const auto triangles = bench::occtStlTriangles(std::string("/usr/share/opencascade/data/stl/") + file);
    if (triangles.empty()) return state.SkipWithError("the sample mesh is not installed (occt-misc)");
    timeEach(state, [&] { benchmark::DoNotOptimize(bench::occtFacetedSolid(triangles)); });
    state.counters["facets"] = double(triangles.size());
}

}  // namespace

BENCHMARK(ExtrudePreviewPocketAcross16Holes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(ExtrudePreviewBossOver16Holes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(SubtractOf247Cylinders)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(SubtractOf247ExtrudedCircles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(ExtrudePreviewPocketInto500FaceBlock)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_TransmitRoundTripOfImportedStepBody)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TransmitRoundTripOfElectronicPartStep)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_MeshFileToBody, motor, "motor.stl")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_MeshFileToBody, sh2, "sh2.stl")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

namespace {

[[maybe_unused]] const bool perforatedRows = [] {
    for (const PerforatedPocket& shape : perforatedPockets())
        benchmark::RegisterBenchmark(perforatedRowName("PocketPreviewOnPerforatedBlock", shape).c_str(),
                                     PocketPreviewOnPerforatedBlock, shape)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
