// The transform tool's Copy of one 104-hole plate in projects of 1, 4 and 16 such
// plates, committed as the user does it (a typed turn, then confirm) in an open
// project with a recording bridge: the copy, the move, the undo entries, the rows
// written and every push. The goal is a flat row: 16 plates within 1.3 times 1.
// Each copy is undone outside the timing, so every run copies into the same project.
// Under callgrind with --instr-atstart=no only the commits are counted, the mesher's
// worker threads included.
#include "bench/quickrun.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/tools/selection.h"
#include "engine/tools/transformwithgizmomanipulator.h"
#include "engine/undomanager.h"
#include "kernel/pk.h"
#include "tests/support/recordingbridge.h"
#include "tests/support/tempfolder.h"

#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION do {} while (0)
#define CALLGRIND_STOP_INSTRUMENTATION do {} while (0)
#endif

#include <chrono>
#include <optional>
#include <vector>

namespace {

using namespace zp;

// 13 x 8 holes of 3 mm in a 400 x 300 x 10 mm plate.
constexpr int kHolesX = 13, kHolesY = 8;
constexpr double kX = 0.4, kY = 0.3, kZ = 0.01, kRadius = 0.003;

struct OpenProjectOfPlates {
    explicit OpenProjectOfPlates(int plates) {
        Engine& engine = Engine::shared();
        engine.kernel = std::make_shared<KernelServices>();
        engine.resourcePath = MORVEL_RESOURCE_DIR;
        engine.projectManager.setProjectsFolder(temp.path.string());
        engine.startEngine();
        engine.bridge = bridge;
        ok = engine.openProjectStep1LoadFromDB(engine.createNewProject("Benchmark"));
        engine.openProjectStep2UpdateUI();
        drainMainQueue();
        for (int i = 0; i < plates; ++i) bodies.push_back(addPlate({0, 0.4 * i, 0}));
        drainMainQueue();
    }
    ~OpenProjectOfPlates() {
        Engine& engine = Engine::shared();
        engine.setInputModeAndSubMode(input_mode::Default, input_submode::Default);
        drainMainQueue();
        engine.closeProject();
        drainMainQueue();
        engine.resetBridge();
    }
    static std::shared_ptr<ParasolidBodyElement> addPlate(double3 corner) {
        std::vector<double> holes;
        for (int i = 1; i <= kHolesX; ++i)
            for (int j = 1; j <= kHolesY; ++j)
                holes.insert(holes.end(), {kX * i / (kHolesX + 1), kY * j / (kHolesY + 1), kRadius});
        const double c[3] = {corner.x, corner.y, corner.z}, size[3] = {kX, kY, kZ};
        int tag = 0;
        PKX_BODY_create_plate(c, size, int(holes.size() / 3), holes.data(), &tag);
        auto plate = std::make_shared<ParasolidBodyElement>(tag);
        plate->visibility = Element::Visible;
        plate->generateVertexBuffers(false);
        Engine::shared().database->perform([&](std::shared_ptr<Database> const& document) {
            document->append(plate);
            document->rebuildGPUVertexBuffer();
        });
        return plate;
    }
    test::TempFolder temp;
    // It still copies every visible body at every push, as the interface's relay does.
    std::shared_ptr<test::RecordingBridge> bridge = [] {
        auto recording = std::make_shared<test::RecordingBridge>();
        recording->keepsRoom = true;
        return recording;
    }();
    std::vector<std::shared_ptr<ParasolidBodyElement>> bodies;
    bool ok = false;
};

// Everything the confirm of a copy sets off, until the main queue is empty.
void commitCopy(bool measured) {
    if (measured) CALLGRIND_START_INSTRUMENTATION;
    Engine::shared().confirm();
    drainMainQueue();
    if (measured) CALLGRIND_STOP_INSTRUMENTATION;
}

// One copy of the first plate turned by a typed angle, undone after; the seconds its
// commit took, or none when the tool did not make the copy.
std::optional<double> copyAndUndo(OpenProjectOfPlates& project, bool measured) {
    Engine& engine = Engine::shared();
    const std::size_t elements = engine.database->database->elements.size();
    engine.selection->select(project.bodies.front()->zephanId, false);
    engine.setInputModeAndSubMode(input_mode::Transform, input_submode::RotateGizmo);
    drainMainQueue();
    if (!std::dynamic_pointer_cast<TransformWithGizmoManipulator>(engine.inputManager)) return std::nullopt;
    project.bridge->activeOptions[TransformWithGizmoManipulator::kCopyOptionId] = true;
    engine.updateOption(TransformWithGizmoManipulator::kCopyOptionId);
    engine.setValueToUniqueInput(TransformWithGizmoManipulator::kAngleIds[2], 0.5);
    project.bridge->clear();
    const auto start = std::chrono::steady_clock::now();
    commitCopy(measured);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (engine.database->database->elements.size() != elements + 1) return std::nullopt;
    // Back to the same project: the turn, then the copy.
    engine.undoManager->undo();
    engine.undoManager->undo();
    drainMainQueue();
    return seconds;
}

void BM_TransformCopyOfA104HolePlate(benchmark::State& state) {
    const int plates = int(state.range(0));
    OpenProjectOfPlates project(plates);
    if (!project.ok) return state.SkipWithError("the project did not open");
    // The copy measured is not the session's first: what every body keeps between
    // steps is made once.
    if (!copyAndUndo(project, false)) return state.SkipWithError("the copy was not made");
    for (auto _ : state) {
        const auto seconds = copyAndUndo(project, true);
        if (!seconds) return state.SkipWithError("the copy was not made");
        state.SetIterationTime(*seconds);
    }
    state.counters["bodies"] = plates;
}
BENCHMARK(BM_TransformCopyOfA104HolePlate)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int plates : bench::quickRun() ? std::vector<int>{1} : std::vector<int>{1, 4, 16}) b->Arg(plates);
    })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
