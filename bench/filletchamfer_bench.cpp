// One fillet preview as the fillet tool runs it for a typed size (back to the start
// mark, the fillet of the 12 outer edges of a plate with about 200 edges, standard
// tessellation, buffer push), timed in turn with OCCT's fillet and mesher on the same
// plate, so the figure to read is the ratio (goal at most 1.2).
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/filletchamferinputmanager.h"
#include "engine/tools/selection.h"
#include "kernel/pk.h"
#include "occtreference.h"
#include "bench/sidebyside.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace zp;

// 64 holes of 3 mm in a 400 x 300 x 10 mm plate: 12 outer edges and three per hole (two rims, a seam).
constexpr int kHolesX = 8, kHolesY = 8;
constexpr double kX = 0.4, kY = 0.3, kZ = 0.01, kHole = 0.003;
// The two sizes typed in turn, so every value is a change the preview follows.
constexpr double kSizeA = 0.002, kSizeB = 0.0025;
// The standard display tolerances a preview draws with.
constexpr double kChord = 1e-4, kAngle = M_PI / 30;

std::vector<double> holes() {
    std::vector<double> out;
    for (int i = 1; i <= kHolesX; ++i)
        for (int j = 1; j <= kHolesY; ++j)
            out.insert(out.end(), {kX * i / (kHolesX + 1), kY * j / (kHolesY + 1), kHole});
    return out;
}

bool atCorner(double3 p) {
    auto either = [](double v, double high) { return std::abs(v) < 1e-9 || std::abs(v - high) < 1e-9; };
    return either(p.x, kX) && either(p.y, kY) && either(p.z, kZ);
}

// --- OCCT directly, in millimetres like the layer --------------------------------------

TopoDS_Shape occtPlate() { return bench::occtHoledPlate({0, 0, 0}, {kX, kY, kZ}, holes()); }

std::vector<TopoDS_Edge> occtOuterEdges(TopoDS_Shape const& plate) {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(plate, TopAbs_EDGE, edges);
    std::vector<TopoDS_Edge> outer;
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge edge = TopoDS::Edge(edges(i));
        TopoDS_Vertex first, last;
        TopExp::Vertices(edge, first, last);
        if (first.IsNull() || last.IsNull()) continue;
        const gp_Pnt a = BRep_Tool::Pnt(first), b = BRep_Tool::Pnt(last);
        if (atCorner({a.X() / 1000, a.Y() / 1000, a.Z() / 1000}) && atCorner({b.X() / 1000, b.Y() / 1000, b.Z() / 1000}))
            outer.push_back(edge);
    }
    return outer;
}

// The fillet, meshed at the preview's tolerances and its triangles copied out as a push would.
size_t occtFilletAndMesh(TopoDS_Shape const& plate, std::vector<TopoDS_Edge> const& edges, double size,
                         std::vector<float>& out) {
    BRepFilletAPI_MakeFillet fillet(plate);
    for (auto const& edge : edges) fillet.Add(size * 1000, edge);
    fillet.Build();
    if (!fillet.IsDone()) return 0;
    return bench::meshAndCopy(fillet.Shape(), bench::layerMeshParameters(kChord, kAngle), out);
}

// --- through the tool ---------------------------------------------------------------------

void BM_FilletToolPreviewOf12EdgesBesideOcct(benchmark::State& state) {
    Engine& engine = Engine::shared();
    engine.kernel = std::make_shared<KernelServices>();
    engine.resourcePath = MORVEL_RESOURCE_DIR;
    engine.clearDatabase();
    const std::vector<double> h = holes();
    const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kZ};
    int plate = 0;
    PKX_BODY_create_plate(corner, size, int(h.size() / 3), h.data(), &plate);
    auto element = std::make_shared<ParasolidBodyElement>(plate);
    element->visibility = Element::Visible;
    element->generateVertexBuffers(false);
    engine.database->perform([&](std::shared_ptr<Database> const& db) { db->append(element); });

    std::vector<ZephanId> outer;
    size_t bodyEdges = 0;
    {
        KernelHold hold;
        const auto edges = parasolid::bodyEdges(plate);
        bodyEdges = edges.size();
        for (int e : edges) {
            auto ends = parasolid::edgeEndPoints(e);
            if (ends.size() == 2 && atCorner(ends[0]) && atCorner(ends[1]))
                outer.emplace_back(ZephanId::Type::Edge, element->zephanId.elementId, uint32_t(e));
        }
    }
    if (outer.size() != 12) return state.SkipWithError("the plate has not 12 outer edges");
    engine.setInputModeAndSubMode(input_mode::Fillet, input_submode::Default);
    drainMainQueue();
    auto tool = std::dynamic_pointer_cast<FilletChamferInputManager>(engine.inputManager);
    if (!tool) return state.SkipWithError("no fillet tool");
    engine.selection->clear();
    for (auto const& id : outer) engine.selection->select(id, true);
    tool->selectionDidUpdate();
    if (tool->edgeTargets.size() != 1 || !tool->arrow) return state.SkipWithError("the tool took no edges");

    const TopoDS_Shape occt = occtPlate();
    const auto occtEdges = occtOuterEdges(occt);
    if (occtEdges.size() != 12) return state.SkipWithError("the OCCT plate has not 12 outer edges");
    std::vector<float> triangles;
    bench::SideBySide sides;
    double typed = kSizeA;
    for (auto _ : state) {
        typed = typed == kSizeA ? kSizeB : kSizeA;
        sides.ours([&] { engine.setValueToUniqueInput(FilletChamferInputManager::kSizeId, typed); });
        sides.reference([&] { benchmark::DoNotOptimize(occtFilletAndMesh(occt, occtEdges, typed, triangles)); });
        sides.setIterationTime(state);
    }
    if (tool->size != kSizeA && tool->size != kSizeB) state.SkipWithError("the preview failed");
    sides.report(state);
    state.counters["body edges"] = double(bodyEdges);
    state.counters["kernel runs per value"] = double(tool->previewRuns) / double(state.iterations());
    engine.keyPress(InputKey::Escape, input_submode::Default);
    drainMainQueue();
    engine.clearDatabase();
}
BENCHMARK(BM_FilletToolPreviewOf12EdgesBesideOcct)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
