// Planar wire offset and projection of curves onto a plane, on OCCT's 2D offset
// and plane projection.
#include "kernel/pkplanar.h"

#include "kernel/attached.h"
#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/curvegeom.h"
#include "kernel/edit.h"
#include "kernel/units.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>
#include <vector>

using namespace mk;

namespace {

// The wire of the body that holds the edge (the first wire when the edge is 0).
TopoDS_Wire wireHolding(const Record& body, int edge) {
    TopoDS_Shape edgeShape;
    // With edge 0 this shape stays null, and the loop below takes that as a request for the first
    // wire it meets.
    if (edge != 0) {
        auto at = body.topo->byTag.find(edge);
        if (at == body.topo->byTag.end() || at->second.kind != Kind::edge) fail(pkx::err::bad_argument, "edge", 2, edge);
        edgeShape = body.topo->edges(at->second.index);
    }
    for (TopExp_Explorer wires(body.topo->shape, TopAbs_WIRE); wires.More(); wires.Next()) {
        if (edgeShape.IsNull()) return TopoDS::Wire(wires.Current());
        // IsSame ignores orientation, so the edge is found whichever way the wire runs it.
        for (TopExp_Explorer edges(wires.Current(), TopAbs_EDGE); edges.More(); edges.Next())
            if (edges.Current().IsSame(edgeShape)) return TopoDS::Wire(wires.Current());
    }
    // Reached when the body has no wire, or when the edge is valid but belongs to none of them.
    fail(pkx::err::bad_argument, "wire", 1, body.tag);
}

// The region the wire bounds; its area is negative when the wire runs clockwise about the face's normal.
TopoDS_Face regionOf(const TopoDS_Wire& wire) {
    // The true flag accepts a plane only, so a wire that is not flat fails here instead of getting
    // some other surface.
    BRepBuilderAPI_MakeFace maker(wire, true);
    if (!maker.IsDone()) fail(pkx::err::modelling_failure, "wire", 1);
    return maker.Face();
}

// Signed area: with unit density the mass is the surface integral, and it follows the face's
// orientation. The offset below uses only its sign.
double area(const TopoDS_Shape& face) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    return props.Mass();
}

// Every corner value other than the round one extends the neighbouring sides until they meet.
GeomAbs_JoinType joinFor(int corner) {
    return corner == pkx::token::wire_offset_round ? GeomAbs_Arc : GeomAbs_Intersection;
}

// Where the line through p along the direction meets the plane.
gp_Pnt alongOnto(const gp_Pnt& p, const gp_Dir& direction, const Geom_Plane& plane) {
    // Solves (p + t * direction - location) . n = 0 for t. For the plane z = 0, p = (0, 0, 5) and
    // direction (0, 0, -1), t = -5 / -1 = 5, which lands on the origin. The direction must not lie
    // in the plane, or the divisor is zero; PK_CURVE_project returns before calling this in that
    // case.
    const gp_Dir n = plane.Axis().Direction();
    const double t = gp_Vec(p, plane.Location()).Dot(gp_Vec(n)) / direction.Dot(n);
    return p.Translated(gp_Vec(direction) * t);
}

// Circles seen face-on come back from the projection as ellipses with equal radii.
Handle(Geom_Curve) canonical(const Handle(Geom_Curve)& curve) {
    Handle(Geom_Ellipse) ellipse = Handle(Geom_Ellipse)::DownCast(curve);
    // The tolerance is relative: with a major radius of 10, radii up to 1e-8 apart count as equal.
    // The circle takes over the ellipse's axes, so a parameter still names the same point and the
    // caller's interval stays valid.
    if (!ellipse.IsNull() && ellipse->MajorRadius() - ellipse->MinorRadius() <= 1e-9 * ellipse->MajorRadius())
        return new Geom_Circle(ellipse->Position(), ellipse->MajorRadius());
    return curve;
}

}  // namespace

int PK_BODY_offset_planar_wire(int wire, int edge, double distance, const double normal[3],
                               const pkx::WireOffsetOptions* options, int* n_bodies, int** bodies,
                               pkx::TrackResults* tracking) {
    return fenced("PK_BODY_offset_planar_wire", [&] {
        // The outputs are cleared before the remaining checks, so a later failure leaves a count
        // of 0 and a null array.
        if (!n_bodies || !bodies) fail(pkx::err::bad_argument, "bodies", 7);
        *n_bodies = 0;
        *bodies = nullptr;
        if (tracking) *tracking = pkx::TrackResults{};
        if (!std::isfinite(distance)) fail(pkx::err::bad_argument, "distance", 3);
        if (!normal || !allFinite(normal, 3)) fail(pkx::err::bad_argument, "normal", 4);
        RecordPtr body = liveBody(wire, "wire", 1);
        const pkx::WireOffsetOptions o = options ? *options : pkx::WireOffsetOptions{};
        const TopoDS_Face region = regionOf(wireHolding(*body, edge));
        const double regionArea = area(region);
        // A region whose wire runs clockwise is built reversed: its area comes out negative.
        const double d = units::lengthIn(distance) * (regionArea < 0 ? -1.0 : 1.0);
        // The last argument asks for a closed result, not an open one.
        BRepOffsetAPI_MakeOffset offset(region, joinFor(o.corner), false);
        offset.Perform(d);
        if (!offset.IsDone() || offset.Shape().IsNull()) fail(pkx::err::modelling_failure, "distance", 3);
        const TopoDS_Shape result = offset.Shape();
        // An inward offset larger than the region can leave a shape that is not null yet holds no
        // edge. That counts as a failure of the distance, and no body is made from it.
        bool hasEdges = false;
        for (TopExp_Explorer edges(result, TopAbs_EDGE); edges.More() && !hasEdges; edges.Next()) hasEdges = true;
        if (!hasEdges) fail(pkx::err::modelling_failure, "distance", 3);
        auto record = makeBody(result);
        OutArrays arrays;
        int* out = arrays.add(std::vector<int>{record->tag});
        // The output array is built before the commit and handed over after it, so a failure up to
        // the commit leaves the caller's outputs cleared.
        Edit change;
        change.put(record);
        change.commit();
        *n_bodies = 1;
        *bodies = out;
        arrays.keep();
    });
}

// Each curve gives at most one piece. Pieces follow the order of the curves, but a curve that
// collapses leaves no placeholder, so a piece's index need not be its curve's index.
int PK_CURVE_project(int n, const int* curves, const PK_INTERVAL_s* intervals, int n_targets, const int* targets,
                     const pkx::ProjectOptions* options, pkx::ProjectResults* results, pkx::TrackResults* tracking) {
    return fenced("PK_CURVE_project", [&] {
        if (!results) fail(pkx::err::bad_argument, "results", 7);
        *results = pkx::ProjectResults{};
        if (tracking) *tracking = pkx::TrackResults{};
        if (n < 0 || (n > 0 && (!curves || !intervals))) fail(pkx::err::bad_argument, "curves", 2);
        if (n_targets < 1 || !targets) fail(pkx::err::bad_argument, "targets", 5);
        RecordPtr sheet = liveBody(targets[0], "targets", 5);
        // The face map counts from 1, so it must hold something before faces(1) is read.
        if (sheet->topo->faces.Extent() < 1) fail(pkx::err::wrong_class, "targets", 5, targets[0]);
        Handle(Geom_Plane) plane =
            Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(TopoDS::Face(sheet->topo->faces(1))));
        // The cast gives null for every surface that is not itself a Geom_Plane.
        if (plane.IsNull()) fail(pkx::err::wrong_class, "targets", 5, targets[0]);
        const pkx::ProjectOptions o = options ? *options : pkx::ProjectOptions{};
        gp_Dir direction = plane->Axis().Direction();
        // The plane's normal stays in use when the given direction is not finite or is too short
        // to normalise; gp_Dir throws on a zero vector.
        if (o.have_direction && allFinite(o.direction, 3)) {
            const gp_Vec v(o.direction[0], o.direction[1], o.direction[2]);
            if (v.Magnitude() > 1e-12) direction = gp_Dir(v);
        }
        // A direction within the plane projects nothing.
        if (std::abs(direction.Dot(plane->Axis().Direction())) < 1e-12) return;

        // Records gather here and are committed once after the loop, so a bad interval on a later
        // curve fails the call before the commit.
        Edit change;
        std::vector<pkx::ProjectedPiece> pieces;
        for (int i = 0; i < n; ++i) {
            CurveView view = readCurve(curves[i], "curves", 2);
            const double u0 = view.inside(intervals[i].value[0]), u1 = view.inside(intervals[i].value[1]);
            // An empty or backward interval fails the whole call, whereas a curve that projects to
            // almost nothing is only skipped.
            if (!std::isfinite(u0) || !std::isfinite(u1) || !(u1 > u0)) fail(pkx::err::bad_argument, "intervals", 3);
            Handle(Geom_Curve) basis;
            double p0 = u0, p1 = u1;
            if (auto straight = Handle(Geom_Line)::DownCast(view.curve); !straight.IsNull()) {
                // A line stays a line parameterised by length between its projected ends.
                const gp_Pnt a = alongOnto(straight->Value(u0), direction, *plane);
                const gp_Pnt b = alongOnto(straight->Value(u1), direction, *plane);
                // A line at 60 degrees to the plane, projected along the normal over 0 to 10,
                // gives a length of 5, and its piece runs from 0 to 5.
                const double length = a.Distance(b);
                // A line along the direction shrinks to a point, from which no gp_Dir could be
                // made. The negated test also skips a length that is not a number.
                if (!(length >= units::lengthIn(kSmallestSize))) continue;
                basis = new Geom_Line(a, gp_Dir(gp_Vec(a, b)));
                p0 = 0;
                p1 = length;
            } else {
                // The parameters are kept, so the interval carries over.
                Handle(Geom_Curve) projected;
                try {
                    projected = GeomProjLib::ProjectOnPlane(view.curve, plane, direction, true);
                } catch (const Standard_Failure&) {
                    continue;  // nothing of the curve survives the projection
                }
                if (projected.IsNull()) continue;
                basis = projected;
                // The piece carries its own interval, so the trim can go; canonical also needs the
                // bare ellipse to recognise it.
                if (auto t = Handle(Geom_TrimmedCurve)::DownCast(projected); !t.IsNull()) basis = t->BasisCurve();
                // Length is measured along the curve because a full circle's ends coincide, and
                // their distance would be zero.
                if (!(GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(basis, p0, p1)) >=
                      units::lengthIn(kSmallestSize)))
                    continue;
            }
            basis = canonical(basis);
            auto record = newCurveRecord(basis);
            change.put(record);
            // The scale comes from the final basis, the same curve the record holds, so the
            // interval matches it.
            const double scale = parameterScale(basis);
            pieces.push_back({record->tag, p0 / scale, p1 / scale});
        }
        OutArrays arrays;
        pkx::ProjectedPiece* out = arrays.add(pieces);
        change.commit();
        results->n_pieces = int(pieces.size());
        results->pieces = out;
        arrays.keep();
    });
}

// Frees the pieces array and resets the struct, so no stale pointer stays behind; null is
// accepted. The curves themselves are not touched.
int PK_CURVE_project_r_f(pkx::ProjectResults* results) {
    return fenced(
        "PK_CURVE_project_r_f",
        [&] {
            if (!results) return;
            Session::get().release(results->pieces);
            *results = pkx::ProjectResults{};
        },
        Needs::nothing);
}

int PK_CURVE_ask_fin(int curve, int* fin) {
    return fenced("PK_CURVE_ask_fin", [&] {
        if (!fin) fail(pkx::err::bad_argument, "fin", 2);
        *fin = 0;
        Resolved r = requireSub(curve, Kind::curve, "curve");
        if (r.top->tag == curve || !r.top->topo) return;  // an orphan curve has no fin
        auto edge = r.top->topo->edgeOfCurve.find(curve);
        // A curve of a body that no edge uses succeeds with fin 0.
        if (edge == r.top->topo->edgeOfCurve.end()) return;
        // The edge index counts from 1 and edgeTags from 0, so edge 3 reads edgeTags[2]. The
        // nested call reports by status, which is raised again here against the curve argument.
        const int status = PK_EDGE_ask_first_fin(r.top->topo->edgeTags[size_t(edge->second - 1)], fin);
        if (status != 0) fail(status, "curve", 1, curve);
    });
}
