// Moving things with gizmos: one drag step of the transform tool's preview over a
// million triangles (goal under 8 ms, for 60 Hz), one origin snap over a plate of
// about 1,000 faces (goal under 20 ms per pointer move), the kernel work of a
// three-step commit on a 500-face plate, and one face-align move of a 500-face
// plate's drawing (goal under 5 ms: drawn once, then only transformed). The snap and
// the commit run beside the same work on OCCT directly (goal ratio at most 1.2).
#include "bench/quickrun.h"
#include "engine/atomicdatabase.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/manipulator/originmanipulatorhelper.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/picking.h"
#include "kernel/pk.h"
#include "occtreference.h"
#include "sidebyside.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>
#include <gp_Trsf.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace zp;

void startDocument() {
    Engine& engine = Engine::shared();
    engine.kernel = std::make_shared<KernelServices>();
    engine.clearDatabase();
}

// A plate x by y by z metres with holesX by holesY round holes, in the document and drawn.
std::shared_ptr<ParasolidBodyElement> addPlate(int holesX, int holesY, double x, double y, double z) {
    std::vector<double> holes;
    for (int i = 1; i <= holesX; ++i)
        for (int j = 1; j <= holesY; ++j) holes.insert(holes.end(), {x * i / (holesX + 1), y * j / (holesY + 1), 0.003});
    const double c[3] = {0, 0, 0}, size[3] = {x, y, z};
    int tag = 0;
    PKX_BODY_create_plate(c, size, int(holes.size() / 3), holes.data(), &tag);
    auto plate = std::make_shared<ParasolidBodyElement>(tag);
    plate->visibility = Element::Visible;
    plate->generateVertexBuffers(false);
    Engine::shared().database->perform([&](std::shared_ptr<Database> const& db) { db->append(plate); });
    return plate;
}

// The same plate built on OCCT directly.
TopoDS_Shape occtPlate(int holesX, int holesY, double x, double y, double z) {
    std::vector<double> holes;
    for (int i = 1; i <= holesX; ++i)
        for (int j = 1; j <= holesY; ++j) holes.insert(holes.end(), {x * i / (holesX + 1), y * j / (holesY + 1), 0.003});
    return bench::occtHoledPlate({0, 0, 0}, {x, y, z}, holes);
}

double4x4 smallTurnAndShift() {
    const double a = 0.01;
    double4x4 m = double4x4::identity();
    m[0] = {std::cos(a), std::sin(a), 0, 0};
    m[1] = {-std::sin(a), std::cos(a), 0, 0};
    m[3] = {0.001, 0.002, 0, 1};
    return m;
}

void BM_TransformDragStepOnAMillionTriangles(benchmark::State& state) {
    DrawableGeometry preview;
    MeshElementTriangle t{};
    t.p0 = {0, 0, 0};
    t.p1 = {1, 0, 0};
    t.p2 = {0, 1, 0};
    preview.meshElementTriangles->assign(1'000'000, t);
    const double4x4 gizmo = smallTurnAndShift();
    double4x4 current = double4x4::identity();
    for (auto _ : state) {
        // What one gizmo change costs the tool: a product, a delta and the in-place move.
        const double4x4 next = gizmo * current;
        preview.transform(toFloat4x4(next * simd::inverse(current)));
        current = next;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TransformDragStepOnAMillionTriangles)->Unit(benchmark::kMillisecond);

void BM_OriginSnapOn1000Faces(benchmark::State& state) {
    startDocument();
    auto plate = addPlate(bench::sized(31, 6), bench::sized(32, 6), 0.4, 0.4, 0.01);
    int faces = 0, *tags = nullptr;
    PK_BODY_ask_faces(plate->bodyTag, &faces, &tags);
    PK_MEMORY_free(tags);
    OriginManipulatorHelper helper({{plate, smallTurnAndShift(), plate->zephanId}});
    const Workplane current = Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    TouchEvent event;
    event.rayOrigin = {0.2, 0.2, 10};
    event.rayDirection = {0, 0, -1};
    // The reference: the ray's face hits and its distance to the nearest topology.
    const TopoDS_Shape occt = occtPlate(31, 32, 0.4, 0.4, 0.01);
    const gp_Lin ray(gp_Pnt(200, 200, 10000), gp_Dir(0, 0, -1));
    const TopoDS_Edge rayEdge = BRepBuilderAPI_MakeEdge(ray, 0, 20000).Edge();
    IntCurvesFace_ShapeIntersector intersector;
    intersector.Load(occt, 1e-7);
    bench::SideBySide sides;
    double firstMove = -1;
    for (auto _ : state) {
        const double seconds = sides.ours([&] { benchmark::DoNotOptimize(helper.workplaneAtPointer(current, event)); });
        if (firstMove < 0) firstMove = seconds;
        sides.reference([&] {
            intersector.PerformNearest(ray, 0, 20000);
            BRepExtrema_DistShapeShape distance(rayEdge, occt);
            benchmark::DoNotOptimize(distance.Value());
        });
    }
    sides.report(state);
    // The first move also builds the body's pick boxes and face intersectors, kept after.
    state.counters["first_move_ms"] = firstMove * 1e3;
    state.counters["faces"] = faces;
    Engine::shared().clearDatabase();
}
BENCHMARK(BM_OriginSnapOn1000Faces)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(15));

// The kernel part of a commit of three steps: move, draw and mark per step, then back.
void BM_TransformCommitKernelWorkOn500Faces(benchmark::State& state) {
    startDocument();
    auto plate = addPlate(bench::sized(26, 4), bench::sized(19, 3), 0.4, 0.3, 0.01);
    auto kernel = Engine::shared().kernel;
    const int start = kernel->makePmark();
    const double4x4 step = smallTurnAndShift();
    // The reference: the shape moved three times, meshed after each move with the
    // display tolerances (0.1 mm, 6 degrees).
    const TopoDS_Shape occt = occtPlate(bench::sized(26, 4), bench::sized(19, 3), 0.4, 0.3, 0.01);
    gp_Trsf move;
    move.SetValues(step[0][0], step[1][0], step[2][0], step[3][0] * 1000, step[0][1], step[1][1], step[2][1],
                   step[3][1] * 1000, step[0][2], step[1][2], step[2][2], step[3][2] * 1000);
    const IMeshTools_Parameters display = bench::layerMeshParameters(1e-4, M_PI / 30);
    bench::SideBySide sides;
    for (auto _ : state) {
        sides.ours([&] {
            KernelHold hold;
            for (int i = 0; i < 3; ++i) {
                if (!plate->transform(step)) {
                    state.SkipWithError("the kernel refused the step");
                    return;
                }
                plate->generateVertexBuffers(false);
                benchmark::DoNotOptimize(kernel->makePmark());
            }
        });
        sides.reference([&] {
            TopoDS_Shape moved = occt;
            for (int i = 0; i < 3; ++i) {
                moved = BRepBuilderAPI_Transform(moved, move, true).Shape();
                BRepTools::Clean(moved);
                BRepMesh_IncrementalMesh(moved, display);
            }
        });
        sides.setIterationTime(state);
        kernel->gotoPmark(start);
    }
    sides.report(state);
    Engine::shared().clearDatabase();
}
BENCHMARK(BM_TransformCommitKernelWorkOn500Faces)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_FaceAlignMoveOn500Faces(benchmark::State& state) {
    startDocument();
    auto plate = addPlate(bench::sized(26, 4), bench::sized(19, 3), 0.4, 0.3, 0.01);
    auto drawn = std::make_shared<DrawableGeometry>();
    drawn->append(plate->drawable);
    DrawableGeometry preview;
    const float4x4 m = toFloat4x4(smallTurnAndShift());
    for (auto _ : state) {
        preview.clear();
        preview.applyTransformSetElementIdAndAppend(m, plate->zephanId.elementId, drawn);
        benchmark::ClobberMemory();
    }
    state.counters["triangles"] = double(drawn->stats().meshElementTriangleCount);
    Engine::shared().clearDatabase();
}
BENCHMARK(BM_FaceAlignMoveOn500Faces)->Unit(benchmark::kMillisecond);

}  // namespace
