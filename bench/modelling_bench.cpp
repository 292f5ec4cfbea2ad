// The modelling road side by side with OCCT called directly on the same inputs, in
// turn within each iteration: an extrude preview cutting a 40 mm pocket across 16
// holes of a 500-face plate (and the same as a boss), a subtract of 247 cylinders, a
// pocket into the block those leave, and the re-mesh of the cut plate. Each reports
// the ratio of the medians; morvel_occt_bench runs the same OCCT work in a process of
// its own. Beyond the reference ours runs the clash test of the automatic mode, checks
// the faces the boolean made, removes redundant edges and carries the tags; the
// subtract works on copies of its tools, which stay in the document.
#include "bench/modellingshapes.h"
#include "bench/quickrun.h"
#include "bench/sidebyside.h"
#include "engine/engine.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidboolean.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidextrude.h"
#include "kernel/pk.h"
#include "occtreference.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <IMeshTools_Parameters.hxx>
#include <TopoDS_Shape.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace zp;
using namespace bench::modelling;

IMeshTools_Parameters displayMeshing() {
    IMeshTools_Parameters p;
    p.Deflection = 1e-4 * kMm;
    p.Angle = M_PI / 30;
    p.InParallel = true;
    p.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
    return p;
}

// The engine's session, a fresh partition, and a mark to come back to.
struct EngineSession {
    EngineSession() {
        Engine& engine = Engine::shared();
        engine.kernel = std::make_shared<KernelServices>();
        engine.parasolid.restart();
    }
    ~EngineSession() { Engine::shared().parasolid.restart(); }
    static int mark() {
        int pmark = 0;
        PK_PARTITION_make_pmark_2(Engine::shared().parasolid.partition, nullptr, &pmark);
        return pmark;
    }
    static void goTo(int pmark) {
        pkx::PmarkGotoResults back;
        PK_PMARK_goto_2(pmark, nullptr, &back);
        PK_MEMORY_free(back.new_entities);
        PK_MEMORY_free(back.modified);
        PK_MEMORY_free(back.deleted);
    }
};

int layerPlate(HoleGrid grid = {}) {
    const std::vector<double> h = plateHoles(grid);
    const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kZ};
    int plate = 0;
    PKX_BODY_create_plate(corner, size, int(h.size() / 3), h.data(), &plate);
    return plate;
}

Contour rectangleContour(double x0, double y0, double x1, double y1) {
    Contour square;
    const double2 c[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) square.addCurve(std::make_shared<Segment2D>(c[i], c[(i + 1) % 4]));
    return square;
}

std::vector<Contour> squareContour() { return {rectangleContour(kSquareX, kSquareY, kSquareX + kSide, kSquareY + kSide)}; }

std::shared_ptr<Workplane> topFace() {
    return std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal({0, 0, kZ}, {1, 0, 0}, {0, 0, 1}));
}

// The preview the extrude tool runs on every keystroke, in automatic mode: a pocket
// (cut) or a boss (fuse) on the plate's top face. The clash of the same tool alone is
// timed beside it, outside our time.
void previewAgainstPlate(benchmark::State& state, double height) {
    EngineSession session;
    const int plate = layerPlate();
    auto targets = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>(
        1, std::make_shared<ParasolidBodyElement>(plate));
    const std::vector<Contour> contours = squareContour();
    const auto plane = topFace();
    const int start = session.mark();
    const TopoDS_Shape plate2 = bench::SideBySide::referenceRuns() ? occtPlate() : TopoDS_Shape();
    bench::SideBySide pair;
    std::vector<double> clashSeconds;
    for (auto _ : state) {
        pair.ours([&] {
            EngineSession::goTo(start);
            BooleanOperationResult r =
                parasolid::extrudeWithBoolean(contours, plane, BooleanMode::automatic, targets, false, height, 0);
            if (r.error || r.modifiedBodies.size() != 1) state.SkipWithError("the preview did not change the plate");
        });
        pair.reference([&] { benchmark::DoNotOptimize(occtSquareOnPlate(plate2, height)); });
        pair.setIterationTime(state);
        EngineSession::goTo(start);
        const double corner[3] = {kSquareX, kSquareY, height < 0 ? kZ + height : kZ},
                     size[3] = {kSide, kSide, std::abs(height)};
        int tool = 0;
        PKX_BODY_create_box(corner, size, &tool);
        int n = 0;
        pkx::Clash* clashes = nullptr;
        clashSeconds.push_back(bench::SideBySide().ours([&] { PK_TOPOL_clash(plate, 1, &tool, nullptr, nullptr, &n, &clashes); }));
        PK_MEMORY_free(clashes);
    }
    pair.report(state);
    std::sort(clashSeconds.begin(), clashSeconds.end());
    state.counters["clash_ms"] = clashSeconds[clashSeconds.size() / 2] * 1e3;
    state.counters["clash_share"] = clashSeconds[clashSeconds.size() / 2] / (state.counters["ours_ms"] / 1e3);
}

void ExtrudePreviewPocketAcross16Holes(benchmark::State& state) { previewAgainstPlate(state, -kDepth); }
void ExtrudePreviewBossOver16Holes(benchmark::State& state) { previewAgainstPlate(state, kDepth); }

// A block and 247 tools made by `makeTool` (from each base point, metres), then
// subtracted in one boolean, beside OCCT's `reference`; the build is timed apart too.
template <class MakeTool, class Reference>
void subtractOf247Tools(benchmark::State& state, MakeTool&& makeTool, Reference&& reference) {
    EngineSession session;
    const int start = session.mark();
    const std::vector<double> bases = cylinderBases();
    bench::SideBySide pair;
    std::vector<double> buildSeconds;
    for (auto _ : state) {
        pair.ours([&] {
            auto targets = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
            auto tools = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
            buildSeconds.push_back(bench::SideBySide().ours([&] {
                const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kBlockZ};
                int block = 0;
                PKX_BODY_create_box(corner, size, &block);
                targets->push_back(std::make_shared<ParasolidBodyElement>(block));
                for (size_t i = 0; i < bases.size(); i += 3)
                    if (std::optional<int> tool = makeTool(&bases[i]))
                        tools->push_back(std::make_shared<ParasolidBodyElement>(*tool));
            }));
            auto r = parasolid::boolean(BooleanMode::subtract, targets, tools);
            if (r.error || r.bodies.size() != 1 || 3 * tools->size() != bases.size())
                state.SkipWithError("the subtract failed");
        });
        pair.reference(reference);
        pair.setIterationTime(state);
        EngineSession::goTo(start);
    }
    pair.report(state);
    std::sort(buildSeconds.begin(), buildSeconds.end());
    state.counters["build_ms"] = buildSeconds[buildSeconds.size() / 2] * 1e3;
}

// The 247 cylinders as primitives.
void SubtractOf247Cylinders(benchmark::State& state) {
    subtractOf247Tools(
        state,
        [](const double* base) -> std::optional<int> {
            const double up[3] = {0, 0, 1};
            int cylinder = 0;
            PKX_BODY_create_cylinder(base, up, kRadius, 2 * kSink, &cylinder);
            return cylinder;
        },
        [] { benchmark::DoNotOptimize(occtSubtract247Cylinders()); });
}

// Each tool made as the extrude tool makes it: a circle sheet on the sketch plane
// swept up; beside it OCCT's prisms of circle faces and one cut.
void SubtractOf247ExtrudedCircles(benchmark::State& state) {
    const auto plane = std::make_shared<Workplane>(
        Workplane::fromOriginXAxisAndNormal({0, 0, kBlockZ - kSink}, {1, 0, 0}, {0, 0, 1}));
    subtractOf247Tools(
        state,
        [&](const double* base) {
            Contour circle;
            circle.addCurve(std::make_shared<Circle2D>(double2{base[0], base[1]}, kRadius));
            return parasolid::extrudeContour(circle, plane, false, 2 * kSink, 0);
        },
        [] { benchmark::DoNotOptimize(occtSubtract247CirclePrisms()); });
}

// A block with cylinders (base points, metres) subtracted through the layer, made
// once for the previews below.
int layerBlockWithHoles(const std::array<double, 3>& blockSize, const std::vector<double>& bases, double radius,
                        double height) {
    auto targets = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
    auto tools = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
    const double corner[3] = {0, 0, 0}, size[3] = {blockSize[0], blockSize[1], blockSize[2]}, up[3] = {0, 0, 1};
    int block = 0;
    PKX_BODY_create_box(corner, size, &block);
    targets->push_back(std::make_shared<ParasolidBodyElement>(block));
    for (size_t i = 0; i < bases.size(); i += 3) {
        int cylinder = 0;
        PKX_BODY_create_cylinder(&bases[i], up, radius, height, &cylinder);
        tools->push_back(std::make_shared<ParasolidBodyElement>(cylinder));
    }
    auto r = parasolid::boolean(BooleanMode::subtract, targets, tools);
    for (auto const& tool : *tools) PK_ENTITY_delete(1, &tool->bodyTag);
    return r.error || r.bodies.size() != 1 ? 0 : r.bodies.front()->bodyTag;
}

// The block of 247 blind holes, for the pocket below.
int layerBlockWith247Holes() { return layerBlockWithHoles({kX, kY, kBlockZ}, cylinderBases(), kRadius, 2 * kSink); }


// The extrude tool's preview of a square pocket into a block's top face in automatic
// mode (clash test, prism, cut, redundant topology merged) beside OCCT's prism, cut and
// merge of the same faces; the clash of the same tool alone is timed outside our time.
template <class Reference>
void previewPocketIntoBlock(benchmark::State& state, int block, double top, const std::array<double, 4>& square,
                            double depth, Reference&& reference) {
    if (!block) return state.SkipWithError("the block could not be made");
    auto targets = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>(
        1, std::make_shared<ParasolidBodyElement>(block));
    const std::vector<Contour> contours{rectangleContour(square[0], square[1], square[2], square[3])};
    const auto plane =
        std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal({0, 0, top}, {1, 0, 0}, {0, 0, 1}));
    const int start = EngineSession::mark();
    bench::SideBySide pair;
    std::vector<double> clashSeconds;
    int faces = 0;
    for (auto _ : state) {
        pair.ours([&] {
            EngineSession::goTo(start);
            BooleanOperationResult r = parasolid::extrudeWithBoolean(contours, plane, BooleanMode::automatic, targets,
                                                                     false, -depth, 0);
            if (r.error || r.modifiedBodies.size() != 1) state.SkipWithError("the preview did not change the block");
        });
        int* faceTags = nullptr;
        PK_BODY_ask_faces(block, &faces, &faceTags);
        PK_MEMORY_free(faceTags);
        pair.reference(reference);
        pair.setIterationTime(state);
        EngineSession::goTo(start);
        const double corner[3] = {square[0], square[1], top - depth},
                     size[3] = {square[2] - square[0], square[3] - square[1], depth};
        int tool = 0;
        PKX_BODY_create_box(corner, size, &tool);
        int n = 0;
        pkx::Clash* clashes = nullptr;
        clashSeconds.push_back(bench::SideBySide().ours([&] { PK_TOPOL_clash(block, 1, &tool, nullptr, nullptr, &n, &clashes); }));
        PK_MEMORY_free(clashes);
    }
    pair.report(state);
    std::sort(clashSeconds.begin(), clashSeconds.end());
    state.counters["faces"] = faces;
    state.counters["clash_ms"] = clashSeconds[clashSeconds.size() / 2] * 1e3;
    state.counters["clash_share"] = clashSeconds[clashSeconds.size() / 2] / (state.counters["ours_ms"] / 1e3);
}

void ExtrudePreviewPocketInto500FaceBlock(benchmark::State& state) {
    EngineSession session;
    const int block = layerBlockWith247Holes();
    const TopoDS_Shape block2 = bench::SideBySide::referenceRuns() ? occtSubtract247Cylinders() : TopoDS_Shape();
    previewPocketIntoBlock(state, block, kBlockZ, {kPocketX, kPocketY, kPocketX + kSide, kPocketY + kSide}, kDepth,
                           [&] { benchmark::DoNotOptimize(occtPocketIntoBlock(block2)); });
}

// The same preview on each block of the perforated family.
void PocketPreviewOnPerforatedBlock(benchmark::State& state, PerforatedPocket shape) {
    EngineSession session;
    const int block = layerBlockWithHoles(perforatedBlockSize(shape), perforatedHoleBases(shape), kPerforatedRadius,
                                          perforatedHoleHeight(shape));
    const TopoDS_Shape block2 = bench::SideBySide::referenceRuns() ? occtPerforatedBlock(shape) : TopoDS_Shape();
    previewPocketIntoBlock(state, block, kPerforatedZ, perforatedPocketSquare(shape), perforatedPocketDepth(shape),
                           [&] { benchmark::DoNotOptimize(occtPocketIntoPerforatedBlock(block2, shape)); });
}

// The 40-hole plate (47 faces; the 500-face plate's holed faces take seconds to mesh)
// drawn, then the pocket cut by the preview: drawing the changed body again against
// OCCT meshing the same cut result in full. The cut shares its untouched faces with
// the plate, so OCCT meshes a copy without triangulations: a true full re-mesh.
void RemeshAfterPocket(benchmark::State& state) {
    EngineSession session;
    const HoleGrid grid{8, 5, 0.01};
    const int plate = layerPlate(grid);
    auto targets = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>(
        1, std::make_shared<ParasolidBodyElement>(plate));
    const int start = session.mark();
    const TopoDS_Shape plate2 = occtPlate(grid);
    bench::SideBySide pair;
    for (auto _ : state) {
        EngineSession::goTo(start);
        targets->front()->generateVertexBuffers(false);
        BooleanOperationResult r = parasolid::extrudeWithBoolean(squareContour(), topFace(), BooleanMode::automatic,
                                                                 targets, false, -kDepth, 0);
        if (r.error || r.modifiedBodies.size() != 1) state.SkipWithError("the preview did not change the plate");
        pair.ours([&] { targets->front()->generateVertexBuffers(false); });
        const TopoDS_Shape cut =
            BRepBuilderAPI_Copy(BRepAlgoAPI_Cut(plate2, occtSquarePrism(-kDepth)).Shape(), true, false).Shape();
        pair.reference([&] { BRepMesh_IncrementalMesh(cut, displayMeshing()); });
        pair.setIterationTime(state);
    }
    pair.report(state);
}

}  // namespace

BENCHMARK(ExtrudePreviewPocketAcross16Holes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(5));
BENCHMARK(ExtrudePreviewBossOver16Holes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(5));
BENCHMARK(SubtractOf247Cylinders)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(5));
BENCHMARK(SubtractOf247ExtrudedCircles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(5));
BENCHMARK(ExtrudePreviewPocketInto500FaceBlock)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(5));
BENCHMARK(RemeshAfterPocket)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(5));

namespace {

// One row per shape of the family; a quick run takes the first alone.
[[maybe_unused]] const bool perforatedRows = [] {
    std::vector<PerforatedPocket> shapes = perforatedPockets();
    if (bench::quickRun()) shapes.resize(1);
    for (const PerforatedPocket& shape : shapes)
        benchmark::RegisterBenchmark(perforatedRowName("PocketPreviewOnPerforatedBlock", shape).c_str(),
                                     PocketPreviewOnPerforatedBlock, shape)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(bench::iterations(5));
    return true;
}();

}  // namespace
