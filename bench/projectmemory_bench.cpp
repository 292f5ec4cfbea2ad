// What a project costs in live heap: a close and reopen of a project holding a plate
// with holes and a sketch (after the first cycle, which fills what the process keeps),
// a sketch of 100 circles drawn with the sketch tool, and copies of a plate with 91
// holes as the transform tool makes them (the engine's share: shape and drawing).
// Counters, in kilobytes.
#include "bench/quickrun.h"
#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/engine.h"
#include "engine/inputmode.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/sketchelement.h"
#include "kernel/pk.h"
#include "tests/support/liveheap.h"
#include "tests/support/tempfolder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

zp::Engine& engine() { return zp::Engine::shared(); }

// The final drain runs what the two steps queued on the main queue, so that work is not left to
// fall into a later measurement.
void open(std::string const& path) {
    engine().openProjectStep1LoadFromDB(path);
    engine().openProjectStep2UpdateUI();
    zp::drainMainQueue();
}

void close() {
    engine().closeProject();
    zp::drainMainQueue();
}

void addPlate() {
    std::vector<double> holes;
    // Two rows of twelve, each hole as x, y and radius: i = 13 gives column 1 of row 1, so its
    // centre is (0.03, 0.03).
    for (int i = 0; i < 24; ++i) holes.insert(holes.end(), {0.01 + 0.02 * (i % 12), 0.01 + 0.02 * (i / 12), 0.004});
    const double corner[3] = {0, 0, 0}, size[3] = {0.24, 0.04, 0.01};
    int body = 0;
    PKX_BODY_create_plate(corner, size, 24, holes.data(), &body);
    auto plate = std::make_shared<zp::ParasolidBodyElement>(body);
    plate->visibility = zp::Element::Visible;
    plate->generateVertexBuffers(false);
    engine().database->perform([&](std::shared_ptr<zp::Database> const& document) { document->append(plate); });
}

// Circles with the sketch tool on the open project's sketch, one command each.
void drawCircles(int first, int count) {
    engine().setInputModeAndSubMode(zp::input_mode::Sketch, 3);
    zp::drainMainQueue();
    // Places follow the index, not the call: twelve to a row, rows going up from y = 0.06, clear
    // of the plate's edge at 0.04. Circle 13 starts at (0.03, 0.08), and a later call must pass a
    // higher first to avoid drawing over earlier circles.
    for (int i = first; i < first + count; ++i) {
        const float x = 0.01f + 0.02f * float(i % 12), y = 0.06f + 0.02f * float(i / 12);
        // Two clicks make one circle, the second 0.004 further along x. Each ray starts at z = 1
        // and points straight down, and the drain finishes one click's queued work before the next
        // arrives.
        for (float px : {x, x + 0.004f}) {
            engine().pointerClick(zp::TouchEvent::Source::Pointer, {px, y, 1}, {0, 0, -1}, 0, 1e-4f);
            zp::drainMainQueue();
        }
    }
    engine().setInputModeAndSubMode(zp::input_mode::Default, 0);
    zp::drainMainQueue();
}

// Runs the shared engine on a temporary projects folder. The folder member is built before the
// constructor's body and removed after the destructor's body, so both engine starts find it on
// disk.
struct MemoryProject {
    MemoryProject() {
        engine().projectManager.setProjectsFolder(folder.path.string());
        engine().startEngine();
        engine().enableUndo(true);
    }
    ~MemoryProject() { engine().startEngine(); }
    zp::test::TempFolder folder;
};

void BM_CloseAndReopenProjectLiveHeap(benchmark::State& state) {
    MemoryProject project;
    const std::string path = engine().createNewProject("Plate");
    open(path);
    addPlate();
    drawCircles(0, 12);
    close();
    open(path);
    close();
    // Both heap readings are taken with the project closed, so their difference is what the cycles
    // left behind and not the project itself.
    const std::size_t first = zp::test::liveHeapBytes();
    int cycles = 0;
    for (auto _ : state) {
        open(path);
        close();
        ++cycles;
    }
    // Converted before subtracting, because the unsigned sizes would wrap to a huge number if the
    // heap had shrunk.
    const double grown = double(zp::test::liveHeapBytes()) - double(first);
    state.counters["heapAfterFirstCycleKB"] = double(first) / 1024;
    state.counters["heapGrowthPerCycleKB"] = grown / 1024 / cycles;
}
BENCHMARK(BM_CloseAndReopenProjectLiveHeap)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

void BM_SketchOf100CurvesLiveHeap(benchmark::State& state) {
    const int curves = bench::sized(100, 10);
    double perCurve = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MemoryProject project;
        open(engine().createNewProject("Holes"));
        drawCircles(0, 4);  // what the tool keeps for the session
        const std::size_t before = zp::test::liveHeapBytes();
        state.ResumeTiming();
        // Starts at 4 so that the new circles land beside the four warm-up ones; with 100 curves
        // the last index is 103, in row 8 at y = 0.22.
        drawCircles(4, curves);
        state.PauseTiming();
        // Read before close(), while the sketch is still loaded. Each iteration overwrites the
        // value, so the counters describe the last one.
        perCurve = (double(zp::test::liveHeapBytes()) - double(before)) / curves;
        close();
        state.ResumeTiming();
    }
    state.counters["heapPerCurveKB"] = perCurve / 1024;
    state.counters["sketchHeapKB"] = perCurve * curves / 1024;
}
BENCHMARK(BM_SketchOf100CurvesLiveHeap)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(2));

void BM_CopyOfAHoledPlateLiveHeap(benchmark::State& state) {
    MemoryProject project;
    open(engine().createNewProject("Copies"));
    std::vector<double> holes;
    // Thirteen columns by seven rows: the last hole, i = 90, is centred at (0.184, 0.105) and
    // still fits inside the 0.2 by 0.12 plate.
    for (int i = 0; i < 91; ++i) holes.insert(holes.end(), {0.016 + 0.014 * (i % 13), 0.015 + 0.015 * (i / 13), 0.004});
    const double corner[3] = {0, 0, 0}, size[3] = {0.2, 0.12, 0.01};
    int plate = 0;
    // The source body is made before the first heap reading, so its own cost stays out of the
    // figure per copy.
    PKX_BODY_create_plate(corner, size, 91, holes.data(), &plate);
    const int copies = bench::sized(8, 2);
    double perCopy = 0, drawing = 0;
    for (auto _ : state) {
        const std::size_t before = zp::test::liveHeapBytes();
        for (int i = 0; i < copies; ++i) {
            auto copy = zp::ParasolidBodyElement::makeCopyOfBody(plate);
            copy->visibility = zp::Element::Visible;
            copy->generateVertexBuffers(false);
            // Reset for each copy, so the counter ends as the triangle memory of one copy, not the
            // sum over them.
            drawing = 0;
            for (auto const& mesh : copy->drawable->geometry->faceMeshes) drawing += double(mesh->allocatedBytes());
            engine().database->perform([&](std::shared_ptr<zp::Database> const& document) { document->append(copy); });
        }
        perCopy = (double(zp::test::liveHeapBytes()) - double(before)) / copies;
    }
    state.counters["heapPerCopyKB"] = perCopy / 1024;
    state.counters["drawingTrianglesKB"] = drawing / 1024;
    close();
}
// One iteration, since the copies stay in the open project and a second pass would measure on top
// of them.
BENCHMARK(BM_CopyOfAHoledPlateLiveHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
