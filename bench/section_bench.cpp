// The section tool's plane-cutter preview of a 500-face plate through the engine
// (sheet, cut, both pieces and the sheet tessellated finely, back to the start mark,
// buffers pushed) beside OCCT's splitter and mesher doing the same cut in the same run.
// Ours also checks the faces the cut made, sorts the pieces to the sheet's sides and
// carries the tags; it meshes only the faces the cut changed, where the reference
// meshes both pieces whole.
#include "bench/quickrun.h"
#include "bench/sidebyside.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/sketch/planeelement.h"
#include "engine/tools/sectionwithsheetinputmanager.h"
#include "engine/tools/selection.h"
#include "kernel/pk.h"
#include "occtreference.h"
#include "tests/support/tempfolder.h"

#include <BRepAlgoAPI_Splitter.hxx>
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
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace zp;

// 494 holes in a 400 x 300 x 10 mm plate: 500 faces.
const int kHolesX = bench::sized(26, 4), kHolesY = bench::sized(19, 3);
constexpr double kX = 0.4, kY = 0.3, kZ = 0.01, kRadius = 0.003;
// The cut: the plane x = 200 mm between two columns of holes, a square of half size
// 200 mm (or a little more every other value) centred on the plate's middle.
const double3 kCentre{kX / 2, kY / 2, kZ / 2};
constexpr double kHalfSize = 0.2;
// The display tolerances the interface sends; a preview meshes with them.
constexpr double kMeshAngle = 3.14159265358979323846 / 30, kMeshChord = 1e-4;

std::vector<double> holes() {
    std::vector<double> out;
    for (int i = 1; i <= kHolesX; ++i)
        for (int j = 1; j <= kHolesY; ++j)
            out.insert(out.end(), {kX * i / (kHolesX + 1), kY * j / (kHolesY + 1), kRadius});
    return out;
}

// An open project in a temporary folder, so element changes write their rows.
struct OpenProject {
    OpenProject() {
        Engine& engine = Engine::shared();
        engine.kernel = std::make_shared<KernelServices>();
        engine.resourcePath = MORVEL_RESOURCE_DIR;
        engine.projectManager.setProjectsFolder(temp.path.string());
        engine.startEngine();
        ZephanConfiguration configuration = engine.configuration;
        configuration.maxMeshAngleError = kMeshAngle;
        configuration.maxMeshChordalError = kMeshChord;
        engine.setConfiguration(configuration);
        ok = engine.openProjectStep1LoadFromDB(engine.createNewProject("Benchmark"));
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

// --- OCCT directly, in millimetres as the layer holds shapes ---------------------------

constexpr double kMm = 1000;

TopoDS_Shape occtPlate() { return bench::occtHoledPlate({0, 0, 0}, {kX, kY, kZ}, holes()); }

TopoDS_Shape occtSheet(double halfSize) {
    const gp_Ax3 frame(gp_Pnt(kCentre.x * kMm, kCentre.y * kMm, kCentre.z * kMm), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0));
    const double h = halfSize * kMm;
    return BRepBuilderAPI_MakeFace(gp_Pln(frame), -h, h, -h, h).Shape();
}

// Meshes the shape and copies its triangles out, as the preview hands them on.
size_t meshAndCopy(TopoDS_Shape const& shape, std::vector<float>& out) {
    return bench::meshAndCopy(shape, bench::layerMeshParameters(kMeshChord, kMeshAngle), out);
}

// Each value as the arrow hands it over; the sizes alternate, so every one is a new cut.
void SectionToolPlanePreviewOf500FacePlate(benchmark::State& state) {
    OpenProject project;
    if (!project.ok) return state.SkipWithError("the project did not open");
    Engine& engine = Engine::shared();
    const std::vector<double> h = holes();
    const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kZ};
    int plate = 0;
    PKX_BODY_create_plate(corner, size, int(h.size() / 3), h.data(), &plate);
    addElement(std::make_shared<ParasolidBodyElement>(plate));
    auto plane = std::make_shared<PlaneElement>(Workplane::fromAxes(kCentre, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}));
    addElement(plane);

    engine.setInputModeAndSubMode(input_mode::SplitBody, input_submode::Default);
    drainMainQueue();
    auto tool = std::dynamic_pointer_cast<SectionWithSheetInputManager>(engine.inputManager);
    if (!tool) return state.SkipWithError("no section tool");
    engine.selection->select(plane->zephanId, false);
    tool->selectionDidUpdate();
    if (!tool->arrow) return state.SkipWithError("the plane gave no arrow");

    const TopoDS_Shape plate2 = occtPlate();
    std::vector<float> triangles;
    bench::SideBySide pair;
    int64_t values = 0;
    for (auto _ : state) {
        const double halfSize = values++ % 2 ? kHalfSize : kHalfSize * 1.05;
        pair.ours([&] { engine.setValueToUniqueInput(SectionWithSheetInputManager::kArrowId, halfSize); });
        if (tool->frontPreview->transparentMeshElementTriangles->empty() ||
            tool->backPreview->transparentMeshElementTriangles->empty())
            return state.SkipWithError("the preview shows no pieces");
        pair.reference([&] {
            const TopoDS_Shape sheet = occtSheet(halfSize);
            BRepAlgoAPI_Splitter splitter;
            TopTools_ListOfShape arguments, tools;
            arguments.Append(plate2);
            tools.Append(sheet);
            splitter.SetArguments(arguments);
            splitter.SetTools(tools);
            splitter.SetNonDestructive(Standard_True);
            splitter.SetRunParallel(Standard_False);
            splitter.Build();
            benchmark::DoNotOptimize(meshAndCopy(splitter.Shape(), triangles));
            benchmark::DoNotOptimize(meshAndCopy(sheet, triangles));
        });
        pair.setIterationTime(state);
    }
    pair.report(state);
}

}  // namespace

// Few fixed iterations: each runs for seconds on a busy machine.
BENCHMARK(SectionToolPlanePreviewOf500FacePlate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(5));
