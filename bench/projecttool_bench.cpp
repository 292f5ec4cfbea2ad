// The project tool's selection change on every edge of a 200-face plate, onto an
// inclined plane element: projection, conversion to plane curves, flattening and the
// preview push. The reference projects the same edges of the same plate built in OCCT
// with GeomProjLib::ProjectOnPlane and samples each projection for display at the
// engine's tolerances, as the preview must; timed in turn within each iteration ("ratio").
// Ours also turns each projection into a NURBS curve of the plane (the sketch's own
// curve) and samples that, and pushes the preview.
#include "bench/sidebyside.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/sketch/planeelement.h"
#include "engine/tools/projectinputmanager.h"
#include "engine/tools/selection.h"
#include "kernel/pk.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace zp;

// 194 holes in a 200 x 100 x 10 mm plate: 200 faces.
constexpr int kHolesX = 20, kHolesY = 10, kHoles = 194;
constexpr double kX = 0.2, kY = 0.1, kZ = 0.01, kHole = 0.002;
const double3 kPlaneOrigin{0, 0, 0.05}, kPlaneNormal{0, 0.3, 1};

std::vector<double> holes() {
    std::vector<double> out;
    for (int i = 1; i <= kHolesX; ++i)
        for (int j = 1; j <= kHolesY && out.size() < 3 * kHoles; ++j)
            out.insert(out.end(), {kX * i / (kHolesX + 1), kY * j / (kHolesY + 1), kHole});
    return out;
}

// The plate's edge curves over their ranges, as OCCT builds the same plate (millimetres).
std::vector<Handle(Geom_Curve)> occtPlateEdgeCurves() {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(kX * 1000, kY * 1000, kZ * 1000).Shape();
    TopTools_ListOfShape tools;
    const std::vector<double> h = holes();
    for (size_t i = 0; i < h.size(); i += 3)
        tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(h[i] * 1000, h[i + 1] * 1000, -1), gp_Dir(0, 0, 1)),
                                              h[i + 2] * 1000, kZ * 1000 + 2)
                         .Shape());
    TopTools_ListOfShape arguments;
    arguments.Append(plate);
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(cut.Shape(), TopAbs_EDGE, edges);
    std::vector<Handle(Geom_Curve)> curves;
    for (int i = 1; i <= edges.Extent(); ++i) {
        double a = 0, b = 0;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(edges(i)), a, b);
        if (!curve.IsNull()) curves.push_back(new Geom_TrimmedCurve(curve, a, b));
    }
    return curves;
}

void BM_ProjectToolSelectionOn200FacePlate(benchmark::State& state) {
    Engine& engine = Engine::shared();
    engine.kernel = std::make_shared<KernelServices>();
    engine.clearDatabase();
    const std::vector<double> h = holes();
    const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kZ};
    int tag = 0;
    PKX_BODY_create_plate(corner, size, int(h.size() / 3), h.data(), &tag);
    auto plate = std::make_shared<ParasolidBodyElement>(tag);
    plate->visibility = Element::Visible;
    plate->generateVertexBuffers(false);
    auto plane = std::make_shared<PlaneElement>(Workplane::fromOriginAndNormal(kPlaneOrigin, simd::normalize(kPlaneNormal)));
    engine.database->perform([&](std::shared_ptr<Database> const& db) {
        db->append(plate);
        db->append(plane);
    });
    auto tool = std::make_shared<ProjectInputManager>(nullptr);
    engine.selection->clear();
    size_t edgeCount = 0;
    for (int edge : parasolid::bodyEdges(tag)) {
        engine.selection->append(ZephanId{ZephanId::Type::Edge, plate->zephanId.elementId, uint32_t(edge)});
        ++edgeCount;
    }
    engine.selection->append(plane->zephanId);

    const auto reference = occtPlateEdgeCurves();
    Handle(Geom_Plane) occtPlane =
        new Geom_Plane(gp_Pnt(kPlaneOrigin.x * 1000, kPlaneOrigin.y * 1000, kPlaneOrigin.z * 1000),
                       gp_Dir(kPlaneNormal.x, kPlaneNormal.y, kPlaneNormal.z));
    const gp_Dir direction = occtPlane->Axis().Direction();
    // The window's display tolerances, on both sides.
    const auto configured = engine.configuration;
    engine.configuration.maxMeshChordalError = 0.0001;
    engine.configuration.maxMeshAngleError = M_PI / 30;
    const double deflection = engine.configuration.maxMeshChordalError * 1000;  // millimetres
    const double angle = engine.configuration.maxMeshAngleError;

    bench::SideBySide sides;
    for (auto _ : state) {
        sides.ours([&] { tool->selectionDidUpdate(); });
        if (tool->curves.size() != edgeCount) state.SkipWithError("not every edge was projected");
        sides.reference([&] {
            int points = 0;
            for (auto const& curve : reference) {
                Handle(Geom_Curve) projected = GeomProjLib::ProjectOnPlane(curve, occtPlane, direction, true);
                if (projected.IsNull()) continue;
                GeomAdaptor_Curve adaptor(projected);
                GCPnts_TangentialDeflection sampler(adaptor, angle, deflection, 2);
                for (int i = 1; i <= sampler.NbPoints(); ++i) points += sampler.Value(i).X() != 0;
            }
            benchmark::DoNotOptimize(points);
        });
    }
    sides.report(state);
    state.counters["edges"] = double(edgeCount);
    engine.selection->clear();
    engine.clearDatabase();
    engine.configuration = configured;
}
BENCHMARK(BM_ProjectToolSelectionOn200FacePlate)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
