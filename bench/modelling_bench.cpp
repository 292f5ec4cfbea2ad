// The modelling road side by side with OCCT called directly on the same inputs, in
// turn within each iteration: an extrude preview cutting a 40 mm pocket across 16
// holes of a 500-face plate (and the same as a boss), a subtract of 247 cylinders,
// and the re-mesh of the cut plate. Each reports the ratio of the medians. Beyond the
// reference ours runs the clash test of the automatic mode, checks the faces the
// boolean made, removes redundant edges and carries the tags; the subtract works on
// copies of its tools, which stay in the document.
#include "bench/quickrun.h"
#include "bench/sidebyside.h"
#include "engine/engine.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidboolean.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidextrude.h"
#include "kernel/pk.h"
#include "occtreference.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <IMeshTools_Parameters.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace zp;

constexpr double kMm = 1000;

// 494 holes of 3 mm radius in a 400 x 300 x 10 mm plate: 500 faces.
constexpr int kHolesX = 26, kHolesY = 19;
constexpr double kX = 0.4, kY = 0.3, kZ = 0.01, kRadius = 0.003;
// A 40 mm square centred between the 3rd and 4th holes each way: four holes lie
// inside it and twelve cross its sides.
constexpr double kSide = 0.04, kDepth = 0.005;
constexpr double kSquareX = 3.5 * kX / (kHolesX + 1) - kSide / 2, kSquareY = 3.5 * kY / (kHolesY + 1) - kSide / 2;

// A grid of nx by ny holes of radius r spread evenly over the plate.
struct HoleGrid {
    int nx = kHolesX, ny = kHolesY;
    double r = kRadius;
};

std::vector<double> plateHoles(HoleGrid grid = {}) {
    std::vector<double> out;
    for (int i = 1; i <= grid.nx; ++i)
        for (int j = 1; j <= grid.ny; ++j) out.insert(out.end(), {kX * i / (grid.nx + 1), kY * j / (grid.ny + 1), grid.r});
    return out;
}

TopoDS_Shape occtPlate(HoleGrid grid = {}) {
    return bench::occtHoledPlate({0, 0, 0}, {kX, kY, kZ}, plateHoles(grid));
}

// The square on the plate's top face swept by `height` (negative: into the plate).
TopoDS_Shape occtSquarePrism(double height) {
    const double x0 = kSquareX * kMm, x1 = (kSquareX + kSide) * kMm, y0 = kSquareY * kMm, y1 = (kSquareY + kSide) * kMm,
                 z = kZ * kMm;
    BRepBuilderAPI_MakePolygon square(gp_Pnt(x0, y0, z), gp_Pnt(x1, y0, z), gp_Pnt(x1, y1, z), gp_Pnt(x0, y1, z), true);
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(square.Wire(), true).Face(), gp_Vec(0, 0, height * kMm))
        .Shape();
}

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
    int mark() const {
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

std::vector<Contour> squareContour() {
    Contour square;
    const double2 c[] = {{kSquareX, kSquareY}, {kSquareX + kSide, kSquareY}, {kSquareX + kSide, kSquareY + kSide},
                         {kSquareX, kSquareY + kSide}};
    for (int i = 0; i < 4; ++i) square.addCurve(std::make_shared<Segment2D>(c[i], c[(i + 1) % 4]));
    return {square};
}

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
    const TopoDS_Shape plate2 = occtPlate();
    bench::SideBySide pair;
    std::vector<double> clashSeconds;
    for (auto _ : state) {
        pair.ours([&] {
            EngineSession::goTo(start);
            BooleanOperationResult r =
                parasolid::extrudeWithBoolean(contours, plane, BooleanMode::automatic, targets, false, height, 0);
            if (r.error || r.modifiedBodies.size() != 1) state.SkipWithError("the preview did not change the plate");
        });
        pair.reference([&] {
            const TopoDS_Shape tool = occtSquarePrism(height);
            if (height < 0) benchmark::DoNotOptimize(BRepAlgoAPI_Cut(plate2, tool).Shape());
            else benchmark::DoNotOptimize(BRepAlgoAPI_Fuse(plate2, tool).Shape());
        });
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

// 247 blind holes: a 19 x 13 grid of cylinders of 3 mm radius sunk 10 mm into a
// 400 x 300 x 20 mm block, subtracted in one boolean; the result has 500 faces.
constexpr int kCylindersX = 19, kCylindersY = 13;
constexpr double kBlockZ = 0.02, kSink = 0.01;

void SubtractOf247Cylinders(benchmark::State& state) {
    EngineSession session;
    const int start = session.mark();
    bench::SideBySide pair;
    std::vector<double> buildSeconds;
    for (auto _ : state) {
        pair.ours([&] {
            auto targets = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
            auto tools = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
            buildSeconds.push_back(bench::SideBySide().ours([&] {
                const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kBlockZ}, up[3] = {0, 0, 1};
                int block = 0;
                PKX_BODY_create_box(corner, size, &block);
                targets->push_back(std::make_shared<ParasolidBodyElement>(block));
                for (int i = 1; i <= kCylindersX; ++i)
                    for (int j = 1; j <= kCylindersY; ++j) {
                        const double base[3] = {kX * i / (kCylindersX + 1), kY * j / (kCylindersY + 1), kBlockZ - kSink};
                        int cylinder = 0;
                        PKX_BODY_create_cylinder(base, up, kRadius, 2 * kSink, &cylinder);
                        tools->push_back(std::make_shared<ParasolidBodyElement>(cylinder));
                    }
            }));
            auto r = parasolid::boolean(BooleanMode::subtract, targets, tools);
            if (r.error || r.bodies.size() != 1) state.SkipWithError("the subtract failed");
        });
        pair.reference([&] {
            TopTools_ListOfShape arguments, tools;
            arguments.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), kX * kMm, kY * kMm, kBlockZ * kMm).Shape());
            for (int i = 1; i <= kCylindersX; ++i)
                for (int j = 1; j <= kCylindersY; ++j) {
                    const gp_Ax2 axis(gp_Pnt(kX * kMm * i / (kCylindersX + 1), kY * kMm * j / (kCylindersY + 1),
                                             (kBlockZ - kSink) * kMm),
                                      gp_Dir(0, 0, 1));
                    tools.Append(BRepPrimAPI_MakeCylinder(axis, kRadius * kMm, 2 * kSink * kMm).Shape());
                }
            BRepAlgoAPI_Cut cut;
            cut.SetArguments(arguments);
            cut.SetTools(tools);
            cut.Build();
            benchmark::DoNotOptimize(cut.Shape());
        });
        pair.setIterationTime(state);
        EngineSession::goTo(start);
    }
    pair.report(state);
    std::sort(buildSeconds.begin(), buildSeconds.end());
    state.counters["build_ms"] = buildSeconds[buildSeconds.size() / 2] * 1e3;
}

// The block of 247 blind holes made once, through the layer and on OCCT, for the
// pocket below.
int layerBlockWith247Holes() {
    auto targets = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
    auto tools = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
    const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kBlockZ}, up[3] = {0, 0, 1};
    int block = 0;
    PKX_BODY_create_box(corner, size, &block);
    targets->push_back(std::make_shared<ParasolidBodyElement>(block));
    for (int i = 1; i <= kCylindersX; ++i)
        for (int j = 1; j <= kCylindersY; ++j) {
            const double base[3] = {kX * i / (kCylindersX + 1), kY * j / (kCylindersY + 1), kBlockZ - kSink};
            int cylinder = 0;
            PKX_BODY_create_cylinder(base, up, kRadius, 2 * kSink, &cylinder);
            tools->push_back(std::make_shared<ParasolidBodyElement>(cylinder));
        }
    auto r = parasolid::boolean(BooleanMode::subtract, targets, tools);
    for (auto const& tool : *tools) PK_ENTITY_delete(1, &tool->bodyTag);
    return r.error || r.bodies.size() != 1 ? 0 : r.bodies.front()->bodyTag;
}

TopoDS_Shape occtBlockWith247Holes() {
    TopTools_ListOfShape arguments, tools;
    arguments.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), kX * kMm, kY * kMm, kBlockZ * kMm).Shape());
    for (int i = 1; i <= kCylindersX; ++i)
        for (int j = 1; j <= kCylindersY; ++j) {
            const gp_Ax2 axis(gp_Pnt(kX * kMm * i / (kCylindersX + 1), kY * kMm * j / (kCylindersY + 1),
                                     (kBlockZ - kSink) * kMm),
                              gp_Dir(0, 0, 1));
            tools.Append(BRepPrimAPI_MakeCylinder(axis, kRadius * kMm, 2 * kSink * kMm).Shape());
        }
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    return cut.Shape();
}

// A 40 mm square pocket, 5 mm deep, into the block's top face: its sides cross eight of
// the blind holes and a ninth lies inside it.
constexpr double kPocketX = 0.041, kPocketY = 0.044;

std::vector<Contour> pocketContour() {
    Contour square;
    const double2 c[] = {{kPocketX, kPocketY}, {kPocketX + kSide, kPocketY}, {kPocketX + kSide, kPocketY + kSide},
                         {kPocketX, kPocketY + kSide}};
    for (int i = 0; i < 4; ++i) square.addCurve(std::make_shared<Segment2D>(c[i], c[(i + 1) % 4]));
    return {square};
}

// The extrude tool's preview of the pocket in automatic mode (clash test, prism, cut,
// redundant topology merged) beside OCCT's prism, cut and merge of the same faces.
void ExtrudePreviewPocketInto500FaceBlock(benchmark::State& state) {
    EngineSession session;
    const int block = layerBlockWith247Holes();
    if (!block) return state.SkipWithError("the block could not be made");
    auto targets = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>(
        1, std::make_shared<ParasolidBodyElement>(block));
    const std::vector<Contour> contours = pocketContour();
    const auto plane = std::make_shared<Workplane>(
        Workplane::fromOriginXAxisAndNormal({0, 0, kBlockZ}, {1, 0, 0}, {0, 0, 1}));
    const int start = session.mark();
    const TopoDS_Shape block2 = occtBlockWith247Holes();
    const double x0 = kPocketX * kMm, x1 = (kPocketX + kSide) * kMm, y0 = kPocketY * kMm,
                 y1 = (kPocketY + kSide) * kMm, z = kBlockZ * kMm;
    bench::SideBySide pair;
    std::vector<double> clashSeconds;
    int faces = 0;
    for (auto _ : state) {
        pair.ours([&] {
            EngineSession::goTo(start);
            BooleanOperationResult r = parasolid::extrudeWithBoolean(contours, plane, BooleanMode::automatic, targets,
                                                                     false, -kDepth, 0);
            if (r.error || r.modifiedBodies.size() != 1) state.SkipWithError("the preview did not change the block");
        });
        int* faceTags = nullptr;
        PK_BODY_ask_faces(block, &faces, &faceTags);
        PK_MEMORY_free(faceTags);
        pair.reference([&] {
            BRepBuilderAPI_MakePolygon square(gp_Pnt(x0, y0, z), gp_Pnt(x1, y0, z), gp_Pnt(x1, y1, z),
                                              gp_Pnt(x0, y1, z), true);
            const TopoDS_Shape tool =
                BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(square.Wire(), true).Face(), gp_Vec(0, 0, -kDepth * kMm))
                    .Shape();
            ShapeUpgrade_UnifySameDomain unify(BRepAlgoAPI_Cut(block2, tool).Shape(), Standard_True, Standard_True,
                                               Standard_False);
            unify.Build();
            benchmark::DoNotOptimize(unify.Shape());
        });
        pair.setIterationTime(state);
        EngineSession::goTo(start);
        const double corner[3] = {kPocketX, kPocketY, kBlockZ - kDepth}, size[3] = {kSide, kSide, kDepth};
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
BENCHMARK(ExtrudePreviewPocketInto500FaceBlock)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(5));
BENCHMARK(RemeshAfterPocket)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(5));
