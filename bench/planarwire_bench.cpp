// The offset sub-mode's recompute on every drag step (a 50-segment contour) and
// the projection of a 200-face body's edges, each beside the same work called on
// OCCT directly, so the figure to read is the ratio.
#include "engine/engine.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/parasolidplanar.h"
#include "engine/parasolid/parasolidqueries.h"
#include "kernel/pk.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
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

// The sides are about 2.5 mm long on a 20 mm radius, and the offset is 1 mm, small enough that no
// side vanishes whichever way the contour moves.
constexpr int kSides = 50;
constexpr double kRadius = 0.02, kOffset = 0.001;

std::vector<double2> polygon() {
    std::vector<double2> corners;
    for (int i = 0; i < kSides; ++i) {
        const double a = 2 * M_PI * i / kSides;
        corners.push_back({kRadius * std::cos(a), kRadius * std::sin(a)});
    }
    return corners;
}

void BM_LayerOffsetOf50SegmentContour(benchmark::State& state) {
    auto& session = Engine::shared().parasolid;
    auto plane = std::make_shared<Workplane>(double3{0, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0});
    const auto corners = polygon();
    Contour contour;
    // The modulo joins the last corner to the first, which closes the contour.
    for (int i = 0; i < kSides; ++i)
        contour.addCurve(std::make_shared<Segment2D>(corners[size_t(i)], corners[size_t((i + 1) % kSides)]));
    for (auto _ : state) {
        // Going back to this mark at the end of the pass drops what the offset made, so the
        // session does not grow from one pass to the next. Both calls are part of the measured
        // time.
        const int mark = session.makePmark();
        auto result = parasolid::offsetPlanarWire(contour, 2, plane, kOffset);
        // A convex contour with its corners kept sharp has one curve per side after the offset;
        // another count marks the row as failed.
        if (result.curves.size() != size_t(kSides)) state.SkipWithError("unexpected offset");
        session.gotoPmark(mark);
    }
}
BENCHMARK(BM_LayerOffsetOf50SegmentContour)->Unit(benchmark::kMillisecond);

void BM_OcctOffsetOf50SegmentContour(benchmark::State& state) {
    const auto corners = polygon();
    for (auto _ : state) {
        BRepBuilderAPI_MakePolygon wire;
        for (double2 c : corners) wire.Add(gp_Pnt(c.x * 1000, c.y * 1000, 0));
        wire.Close();
        BRepBuilderAPI_MakeFace face(wire.Wire(), true);
        // Intersection extends neighbouring sides until they meet, where the arc join would put an
        // extra curve at corners. The result is then of the same kind as the 50 curves expected of
        // the layer.
        BRepOffsetAPI_MakeOffset offset(face.Face(), GeomAbs_Intersection);
        offset.Perform(kOffset * 1000);
        benchmark::DoNotOptimize(offset.Shape());
    }
}
BENCHMARK(BM_OcctOffsetOf50SegmentContour)->Unit(benchmark::kMillisecond);

// 194 holes in a 200 x 100 x 10 mm plate: 200 faces.
constexpr int kHolesX = 20, kHolesY = 10;
// The plate's own 6 faces and one cylindrical face per hole make 200.
constexpr int kHoles = 194;
constexpr double kX = 0.2, kY = 0.1, kZ = 0.01, kHole = 0.002;

// Fills the grid column by column and stops at 582 numbers, so 19 columns are full and the last
// has 4 holes. Dividing by the count plus one keeps holes off the border: the first centre is at
// about (9.5, 9.1) mm, and with a 2 mm radius neighbours stay apart.
std::vector<double> holes() {
    std::vector<double> out;
    for (int i = 1; i <= kHolesX; ++i)
        for (int j = 1; j <= kHolesY && out.size() < 3 * kHoles; ++j)
            out.insert(out.end(), {kX * i / (kHolesX + 1), kY * j / (kHolesY + 1), kHole});
    return out;
}

// Tilted about the x axis by about 17 degrees, so the hole rims project to ellipses and not to
// circles. The OCCT row repeats this plane in millimetres; change both together.
const Workplane kInclined = Workplane::fromOriginXAxisAndNormal({0, 0, 0.05}, {1, 0, 0},
                                                                simd::normalize(double3{0, 0.3, 1}));

void BM_LayerProjectEdgesOf200Faces(benchmark::State& state) {
    // Called for its effect alone: the engine has to exist before the kernel is called directly
    // below.
    Engine::shared();
    const std::vector<double> h = holes();
    const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kZ};
    int plate = 0;
    PKX_BODY_create_plate(corner, size, int(h.size() / 3), h.data(), &plate);
    std::vector<ZephanId> edges;
    // The edges are collected once before the loop, so only the projection is timed.
    for (int e : parasolid::bodyEdges(plate)) edges.push_back(ZephanId{ZephanId::Type::Edge, 1, uint32_t(e)});
    for (auto _ : state) {
        auto curves = parasolid::projectFacesAndEdgesToPlane({}, edges, kInclined);
        benchmark::DoNotOptimize(curves.data());
    }
    // The plate was made outside any mark, so it has to be deleted by hand.
    PK_ENTITY_delete(1, &plate);
}
BENCHMARK(BM_LayerProjectEdgesOf200Faces)->Unit(benchmark::kMillisecond);

// Cuts the same plate with OCCT before the loop, then projects its edges one by one.
void BM_OcctProjectEdgesOf200Faces(benchmark::State& state) {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(kX * 1000, kY * 1000, kZ * 1000).Shape();
    TopTools_ListOfShape tools;
    const std::vector<double> h = holes();
    // Each cylinder runs from z = -1 to 11 mm through a plate of 0 to 10, so its ends do not
    // coincide with the plate's faces, a case that is hard for a boolean cut.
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
    // The map holds an edge shared by two faces once, where walking the faces would project it
    // twice. Its indices start at 1.
    TopExp::MapShapes(cut.Shape(), TopAbs_EDGE, edges);
    Handle(Geom_Plane) plane = new Geom_Plane(gp_Pnt(0, 0, 50), gp_Dir(0, 0.3, 1));
    const gp_Dir direction = plane->Axis().Direction();
    for (auto _ : state) {
        int made = 0;
        for (int i = 1; i <= edges.Extent(); ++i) {
            double a = 0, b = 0;
            Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(edges(i)), a, b);
            if (curve.IsNull()) continue;
            // An edge's curve can be longer than the edge, and a line has no ends, so it is cut to
            // the edge's range a to b before it is projected.
            Handle(Geom_Curve) trimmed = new Geom_TrimmedCurve(curve, a, b);
            made += !GeomProjLib::ProjectOnPlane(trimmed, plane, direction, true).IsNull();
        }
        // Using the count keeps the compiler from dropping the projections.
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_OcctProjectEdgesOf200Faces)->Unit(benchmark::kMillisecond);

}  // namespace
