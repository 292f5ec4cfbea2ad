// The extrude and boolean tools as the user drives them, each beside the same work
// done on OCCT directly in the same run, so the figures to read are the ratios:
// a typed extrude distance against a 500-face plate (back to the start mark, extrude
// with the boolean, fine tessellation, buffer push) and a boolean preview of two
// 500-face plates. A third pair shows what saving rows on a preview's return to the
// start mark would add.
#include "bench/quickrun.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/sketchelement.h"
#include "engine/tools/bodybooleaninputmanager.h"
#include "engine/tools/extrudeinputmanager.h"
#include "engine/tools/selection.h"
#include "kernel/pk.h"
#include "occtreference.h"
#include "tests/support/tempfolder.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace zp;

// 494 holes in a 400 x 300 x 10 mm plate: 500 faces.
const int kHolesX = bench::sized(26, 4), kHolesY = bench::sized(19, 3);
constexpr double kX = 0.4, kY = 0.3, kZ = 0.01, kRadius = 0.003;
// The pocket: a 5 x 5 mm square on the top face between four holes, 5 mm deep.
constexpr double kSquare = 0.005, kDepth = 0.005;
const double kSquareX = 1.5 * kX / (kHolesX + 1) - kSquare / 2, kSquareY = 1.5 * kY / (kHolesY + 1) - kSquare / 2;
// The second plate of the boolean: half a plate to the right and half a plate up.
constexpr double kShiftX = kX / 2, kShiftZ = kZ / 2;
// The fine display tolerances of a preview.
constexpr double kFineAngle = 0.17453292519943295, kFineChord = 1e-4;

std::vector<double> holes() {
    std::vector<double> out;
    for (int i = 1; i <= kHolesX; ++i)
        for (int j = 1; j <= kHolesY; ++j)
            out.insert(out.end(), {kX * i / (kHolesX + 1), kY * j / (kHolesY + 1), kRadius});
    return out;
}

// --- through the engine ---------------------------------------------------------------

// An open project in a temporary folder, so element changes write their rows.
struct OpenProject {
    OpenProject() {
        Engine& engine = Engine::shared();
        engine.kernel = std::make_shared<KernelServices>();
        engine.resourcePath = MORVEL_RESOURCE_DIR;
        engine.projectManager.setProjectsFolder(temp.path.string());
        engine.startEngine();
        const std::string path = engine.createNewProject("Benchmark");
        ok = engine.openProjectStep1LoadFromDB(path);
        engine.openProjectStep2UpdateUI();
        drainMainQueue();
    }
    ~OpenProject() {
        Engine& engine = Engine::shared();
        engine.setInputModeAndSubMode(input_mode::Default, input_submode::Default);
        drainMainQueue();
        engine.closeProject();
        drainMainQueue();
    }
    test::TempFolder temp;
    bool ok = false;
};

void addElement(std::shared_ptr<Element> const& element) {
    element->visibility = Element::Visible;
    element->generateVertexBuffers(false);
    Engine::shared().database->perform([&](std::shared_ptr<Database> const& document) { document->append(element); });
}

std::shared_ptr<ParasolidBodyElement> addPlate(double3 corner) {
    const std::vector<double> h = holes();
    const double c[3] = {corner.x, corner.y, corner.z}, size[3] = {kX, kY, kZ};
    int plate = 0;
    PKX_BODY_create_plate(c, size, int(h.size() / 3), h.data(), &plate);
    auto element = std::make_shared<ParasolidBodyElement>(plate);
    addElement(element);
    return element;
}

// Each typed distance as the panel hands it over: through the arrow and to the tool.
// The distances alternate, so every value is a change the preview must follow.
void BM_ExtrudeToolTypedDistanceAgainst500Faces(benchmark::State& state) {
    OpenProject project;
    if (!project.ok) return state.SkipWithError("the project did not open");
    Engine& engine = Engine::shared();
    addPlate({0, 0, 0});
    auto sketch = makeSketchElement(
        std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal({0, 0, kZ}, {1, 0, 0}, {0, 0, 1})));
    const double2 corners[] = {{kSquareX, kSquareY},
                               {kSquareX + kSquare, kSquareY},
                               {kSquareX + kSquare, kSquareY + kSquare},
                               {kSquareX, kSquareY + kSquare}};
    for (int i = 0; i < 4; ++i)
        sketch->addGeometry(sketch->assignId(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4])));
    addElement(sketch);
    if (sketch->contours.empty()) return state.SkipWithError("the sketch has no contour");
    engine.selection->select(sketch->contours.front().id, false);
    engine.setInputModeAndSubMode(input_mode::Extrude, input_submode::ExtrudeAutomatic);
    drainMainQueue();
    auto tool = std::dynamic_pointer_cast<ExtrudeInputManager>(engine.inputManager);
    if (!tool || !tool->input) return state.SkipWithError("the extrude tool did not take the contour");
    int64_t values = 0;
    for (auto _ : state) {
        engine.setValueToUniqueInput(ExtrudeInputManager::kDistanceId, values % 2 ? -kDepth : -0.9 * kDepth);
        ++values;
    }
    state.counters["kernel runs per value"] = double(tool->previewRuns) / double(values);
}

// A boolean preview of two 500-face plates overlapping over half their length.
void BM_BooleanToolPreviewOfTwo500FacePlates(benchmark::State& state) {
    OpenProject project;
    if (!project.ok) return state.SkipWithError("the project did not open");
    Engine& engine = Engine::shared();
    auto target = addPlate({0, 0, 0});
    auto toolBody = addPlate({kShiftX, 0, kShiftZ});
    engine.setInputModeAndSubMode(input_mode::BodyBoolean, 18);
    drainMainQueue();
    auto tool = std::dynamic_pointer_cast<BodyBooleanInputManager>(engine.inputManager);
    if (!tool) return state.SkipWithError("no boolean tool");
    tool->toggleBody(target->bodyTag);
    tool->toggleBody(toolBody->bodyTag);
    for (auto _ : state) tool->updatePreview();
    if (tool->resultPreview->transparentMeshElementTriangles->empty()) state.SkipWithError("no result was drawn");
}

// The kernel layer's part of that preview: the boolean (with its clash test) and the
// return to the start mark, nothing drawn.
void BM_LayerBooleanOfTwo500FacePlates(benchmark::State& state) {
    OpenProject project;
    if (!project.ok) return state.SkipWithError("the project did not open");
    Engine& engine = Engine::shared();
    using List = std::vector<std::shared_ptr<ParasolidBodyElement>>;
    auto targets = std::make_shared<List>(1, addPlate({0, 0, 0}));
    auto tools = std::make_shared<List>(1, addPlate({kShiftX, 0, kShiftZ}));
    const int start = engine.kernel->makePmark();
    for (auto _ : state) {
        KernelHold hold;
        if (parasolid::boolean(BooleanMode::unite, targets, tools).error) state.SkipWithError("the boolean failed");
        engine.kernel->gotoPmark(start);
    }
}

// What going back to the start mark after the boolean costs when the change lists
// are applied to the document (the united target's row saved and its drawable
// remade) against dropping them, as the tool does. The boolean itself is not timed.
void BM_BooleanPreviewReturnToStartMark(benchmark::State& state) {
    OpenProject project;
    if (!project.ok) return state.SkipWithError("the project did not open");
    Engine& engine = Engine::shared();
    auto target = addPlate({0, 0, 0});
    auto toolBody = addPlate({kShiftX, 0, kShiftZ});
    const bool applyChanges = state.range(0) != 0;
    const int start = engine.kernel->makePmark();
    auto targets = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>(1, target);
    auto tools = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>(1, toolBody);
    for (auto _ : state) {
        state.PauseTiming();
        if (parasolid::boolean(BooleanMode::unite, targets, tools).error) state.SkipWithError("the boolean failed");
        state.ResumeTiming();
        engine.database->perform([&](std::shared_ptr<Database> const& document) {
            KernelHold hold;
            auto changes = engine.kernel->gotoPmark(start);
            if (applyChanges) document->updateDatabaseByParasolidRollbackDelta(std::move(changes));
        });
    }
}

// --- OCCT directly ----------------------------------------------------------------------

// The plate in millimetres like the layer, lifted and moved by the offsets (metres).
TopoDS_Shape occtPlate(double dx, double dz) { return bench::occtHoledPlate({dx, 0, dz}, {kX, kY, kZ}, holes()); }

size_t meshAndCopy(TopoDS_Shape const& shape, std::vector<float>& out) {
    return bench::meshAndCopy(shape, bench::layerMeshParameters(kFineChord, kFineAngle), out);
}

using bench::copyTriangles;

void BM_OcctPrismCutAndFineMeshAgainst500Faces(benchmark::State& state) {
    const TopoDS_Shape plate = occtPlate(0, 0);
    std::vector<float> triangles;
    const double mm = 1000;
    for (auto _ : state) {
        const double x0 = kSquareX * mm, x1 = (kSquareX + kSquare) * mm, y0 = kSquareY * mm,
                     y1 = (kSquareY + kSquare) * mm, z = kZ * mm;
        BRepBuilderAPI_MakePolygon square(gp_Pnt(x0, y0, z), gp_Pnt(x1, y0, z), gp_Pnt(x1, y1, z), gp_Pnt(x0, y1, z),
                                          true);
        const TopoDS_Shape tool =
            BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(square.Wire(), true).Face(), gp_Vec(0, 0, -kDepth * mm))
                .Shape();
        BRepAlgoAPI_Cut cut(plate, tool);
        benchmark::DoNotOptimize(meshAndCopy(cut.Shape(), triangles));
    }
}

// The fused result meshed fresh each time; target and tool meshed once (their shapes
// keep the mesh) and copied out every time, as the preview draws all three.
void BM_OcctFuseAndFineMeshOfTwo500FacePlates(benchmark::State& state) {
    const TopoDS_Shape target = occtPlate(0, 0);
    const TopoDS_Shape tool = occtPlate(kShiftX, kShiftZ);
    std::vector<float> triangles;
    meshAndCopy(target, triangles);
    meshAndCopy(tool, triangles);
    for (auto _ : state) {
        BRepAlgoAPI_Fuse fuse(target, tool);
        benchmark::DoNotOptimize(copyTriangles(target, triangles));
        benchmark::DoNotOptimize(copyTriangles(tool, triangles));
        benchmark::DoNotOptimize(meshAndCopy(fuse.Shape(), triangles));
    }
}

}  // namespace

// Few fixed iterations: each runs for seconds on a busy machine.
BENCHMARK(BM_ExtrudeToolTypedDistanceAgainst500Faces)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(5));
BENCHMARK(BM_OcctPrismCutAndFineMeshAgainst500Faces)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(5));
BENCHMARK(BM_BooleanToolPreviewOfTwo500FacePlates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(3));
BENCHMARK(BM_LayerBooleanOfTwo500FacePlates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(3));
BENCHMARK(BM_OcctFuseAndFineMeshOfTwo500FacePlates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(3));
// 1: the change lists applied to the document, 0: dropped. The boolean before each is not timed.
BENCHMARK(BM_BooleanPreviewReturnToStartMark)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::iterations(3));
