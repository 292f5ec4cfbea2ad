/*
 * Turns a region of mesh facets, fitted with a round surface, into one trimmed face of the shell,
 * and tests that face before it is kept. addCurvedFace turns the surface's frame so that the
 * border loops fit into one period of the angle, lays the loops out in parameters, builds wires
 * and then places the edges on the surface. curvedFaceValid judges the result, using a quick sweep
 * for crossings when the parameter curves are straight. Since edges and vertices are shared with
 * other faces, a PlacementUndo must exist before the first edge is placed and restores them unless
 * the face passes.
 */
#include "kernel/meshsolid.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Edge.hxx>
#include <BRepCheck_Face.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Vertex.hxx>
#include <BRepCheck_Wire.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TVertex.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace mk {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// Gives the shorter way round between two angles when fed their difference: 3.5 becomes about
// -2.78. Exactly -pi comes out as pi.
double wrapped(double a) {  // into (-pi, pi]
    while (a > std::numbers::pi) a -= twoPi;
    while (a <= -std::numbers::pi) a += twoPi;
    return a;
}

bool anyFault(const BRepCheck_ListOfStatus& statuses) {
    for (BRepCheck_Status status : statuses)
        if (status != BRepCheck_NoError) return true;
    return false;
}

// A result holds its own statuses and a separate list for each shape it was tested in, so the
// InContext calls must come before this one to be counted.
bool anyFault(BRepCheck_Result& result) {
    if (anyFault(result.Status())) return true;
    for (result.InitContextIterator(); result.MoreShapeInContext(); result.NextShapeInContext())
        if (anyFault(result.StatusOnShape())) return true;
    return false;
}

struct Segment2d {
    gp_XY a, b;
    const TopoDS_TShape* from = nullptr;  // the vertices at a and b
    const TopoDS_TShape* to = nullptr;
};

// The straight parameter line of an edge use, or none for any other kind of curve.
std::optional<Segment2d> straightSegment(const TopoDS_Edge& e, const TopoDS_Face& face) {
    double t0 = 0, t1 = 0;
    const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(e, face, t0, t1);
    if (curve.IsNull()) return std::nullopt;
    const bool line = !Handle(Geom2d_Line)::DownCast(curve).IsNull();
    const Handle(Geom2d_BSplineCurve) spline = Handle(Geom2d_BSplineCurve)::DownCast(curve);
    // A spline of degree 1 with two poles is a straight line too; more poles could bend it, which
    // the segment tests could not represent.
    if (!line && (spline.IsNull() || spline->Degree() != 1 || spline->NbPoles() != 2)) return std::nullopt;
    TopoDS_Vertex first, last;
    TopExp::Vertices(e, first, last);
    if (first.IsNull() || last.IsNull()) return std::nullopt;
    return Segment2d{curve->Value(t0).XY(), curve->Value(t1).XY(), first.TShape().get(), last.TShape().get()};
}

// Twice the signed area of the triangle, positive when c lies left of the way from a to b: (0,0),
// (1,0), (0,1) gives 1.
double turn(const gp_XY& a, const gp_XY& b, const gp_XY& c) { return (b - a).Crossed(c - a); }

// Compares bounding boxes only, so it answers correctly just for a p already known to be in line
// with a and b; cross checks that first.
bool onSegment(const gp_XY& p, const gp_XY& a, const gp_XY& b) {
    return std::min(a.X(), b.X()) <= p.X() && p.X() <= std::max(a.X(), b.X()) && std::min(a.Y(), b.Y()) <= p.Y() &&
           p.Y() <= std::max(a.Y(), b.Y());
}

// Strictly opposite signs on both segments mean a true crossing. A zero turn means an end lies on
// the other's line, and then it counts only if it is within that segment.
bool cross(const gp_XY& a, const gp_XY& b, const gp_XY& c, const gp_XY& d) {
    const double d1 = turn(c, d, a), d2 = turn(c, d, b), d3 = turn(a, b, c), d4 = turn(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return (d1 == 0 && onSegment(a, c, d)) || (d2 == 0 && onSegment(b, c, d)) || (d3 == 0 && onSegment(c, a, b)) ||
           (d4 == 0 && onSegment(d, a, b));
}

// Whether two edge uses touch anywhere but at a vertex they share, where they may
// only meet, not run back along each other.
bool touch(const Segment2d& s, const Segment2d& t, double near) {
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const gp_XY& p = i ? s.b : s.a;
            const gp_XY& q = j ? t.b : t.a;
            // The same vertex is not enough: both ends of a seam appear at angles a period apart,
            // and those copies are not a meeting point in parameters.
            if ((i ? s.to : s.from) != (j ? t.to : t.from) || (p - q).Modulus() > near) continue;
            const gp_XY u = (i ? s.a : s.b) - p, v = (j ? t.a : t.b) - q;
            const double size = u.Modulus() * v.Modulus();
            // A use without length has no direction to compare, so it counts as touching. Written
            // as a negation so that a NaN also lands here.
            if (!(size > 0)) return true;
            // Two straight lines from one point can meet again only if they leave in the same
            // direction. The cross product is scaled by both lengths, so the limit is on the sine
            // of the angle: opposite directions pass, equal ones fail.
            return std::abs(u.Crossed(v)) <= 1e-12 * size && u.Dot(v) > 0;
        }
    return cross(s.a, s.b, t.a, t.b);
}

// No two edge uses of the face cross or touch in its parameters but at their shared
// ends: a sweep across u, so each use meets only those beside it.
std::optional<bool> usesApart(const TopoDS_Face& face) {
    std::vector<Segment2d> segments;
    for (TopoDS_Iterator w(face); w.More(); w.Next())
        for (TopoDS_Iterator e(w.Value()); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Value());
            // An edge without extent in space, such as the one at a cap's pole, takes no part in
            // the sweep.
            if (BRep_Tool::Degenerated(edge)) continue;
            const auto segment = straightSegment(edge, face);
            if (!segment) return std::nullopt;
            segments.push_back(*segment);
        }
    auto low = [](const Segment2d& s) { return std::min(s.a.X(), s.b.X()); };
    auto high = [](const Segment2d& s) { return std::max(s.a.X(), s.b.X()); };
    std::sort(segments.begin(), segments.end(), [&](const Segment2d& s, const Segment2d& t) { return low(s) < low(t); });
    constexpr double near = 1e-9;  // parameters of one vertex, apart by rounding only
    std::vector<size_t> open;
    for (size_t i = 0; i < segments.size(); ++i) {
        const double from = low(segments[i]);
        // The starts only grow in sorted order, so a segment that ends before this one can be
        // dropped for good. Those left overlap in u and need the real test.
        std::erase_if(open, [&](size_t j) { return high(segments[j]) < from - near; });
        for (size_t j : open)
            if (touch(segments[i], segments[j], near)) return false;
        open.push_back(i);
    }
    return true;
}

}  // namespace

// The checker's tests of a face bounded by straight parameter lines, each of its
// edges, vertices and wires in the face as the checker runs them, but the wires'
// crossings found by a sweep instead of by every pair of edges.
bool curvedFaceValid(const TopoDS_Face& face) {
    const auto apart = usesApart(face);
    // Without straight lines the sweep has no answer, so the full checker decides alone.
    if (!apart) return BRepCheck_Analyzer(face, Standard_True).IsValid();
    if (!*apart) return false;
    BRepCheck_Face faceCheck(face);
    if (anyFault(faceCheck.Status())) return false;
    TopTools_IndexedDataMapOfShapeListOfShape edgesOfVertex;
    TopExp::MapShapesAndAncestors(face, TopAbs_VERTEX, TopAbs_EDGE, edgesOfVertex);
    for (int i = 1; i <= edgesOfVertex.Extent(); ++i) {
        const TopoDS_Vertex& vertex = TopoDS::Vertex(edgesOfVertex.FindKey(i));
        // A vertex is tested in each edge that uses it, as its tolerance has to cover the ends of
        // those edges' curves.
        BRepCheck_Vertex vertexCheck(vertex);
        for (const TopoDS_Shape& e : edgesOfVertex(i)) vertexCheck.InContext(e);
        // In the face the checker tests only the vertex's points on surfaces, after a
        // search through every vertex of the face for this one: none, nothing to test.
        if (!Handle(BRep_TVertex)::DownCast(vertex.TShape())->Points().IsEmpty()) vertexCheck.InContext(face);
        if (anyFault(vertexCheck)) return false;
    }
    TopTools_IndexedMapOfShape edges;
    // The map holds an edge once whatever its orientation, so a seam is tested once although its
    // wire uses it twice.
    TopExp::MapShapes(face, TopAbs_EDGE, edges);
    // The checker first walks the face's edges to find the one it tests; a face on the
    // same surface holding only that edge gets the same test without the walk.
    BRep_Builder builder;
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        // EmptyCopied keeps the surface and location but none of the wires, so the edge's
        // parameter curves, which are looked up by surface and location, are still found.
        TopoDS_Face alone = TopoDS::Face(face.EmptyCopied());
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        builder.Add(wire, edge);
        builder.Add(alone, wire);
        BRepCheck_Edge edgeCheck(edge);
        edgeCheck.InContext(alone);
        if (anyFault(edgeCheck)) return false;
    }
    // Each wire must be closed in space and in parameters and run consistently; the relations
    // between wires are tested afterwards on the whole face.
    for (TopoDS_Iterator w(face); w.More(); w.Next()) {
        BRepCheck_Wire wireCheck(TopoDS::Wire(w.Value()));
        if (anyFault(wireCheck.Status())) return false;
        if (wireCheck.Closed() != BRepCheck_NoError || wireCheck.Closed2d(face) != BRepCheck_NoError ||
            wireCheck.Orientation(face) != BRepCheck_NoError)
            return false;
    }
    return faceCheck.IntersectWires() == BRepCheck_NoError && faceCheck.ClassifyWires() == BRepCheck_NoError &&
           faceCheck.OrientationOfWires() == BRepCheck_NoError;
}

namespace {

// Placing a face's edges on its surface changes edges and vertices the other faces
// share; a face that is then rejected takes its parameter lines and tolerances back.
class PlacementUndo {
public:
    // Maps the face's edges and vertices, so the wires must already be in the face, and records
    // the tolerances, so nothing may have been placed yet. Only references to the builder and the
    // face are kept; both must outlive this object.
    PlacementUndo(BRep_Builder& builder, const TopoDS_Face& face) : builder(builder), face(face) {
        TopTools_IndexedMapOfShape edges, vertices;
        TopExp::MapShapes(face, TopAbs_EDGE, edges);
        TopExp::MapShapes(face, TopAbs_VERTEX, vertices);
        for (int i = 1; i <= edges.Extent(); ++i) {
            const TopoDS_Edge& e = TopoDS::Edge(edges(i));
            edgeTolerances.emplace_back(e, BRep_Tool::Tolerance(e));
        }
        for (int i = 1; i <= vertices.Extent(); ++i) {
            const TopoDS_Vertex& v = TopoDS::Vertex(vertices(i));
            vertexTolerances.emplace_back(v, BRep_Tool::Tolerance(v));
        }
    }
    PlacementUndo(const PlacementUndo&) = delete;
    PlacementUndo& operator=(const PlacementUndo&) = delete;
    ~PlacementUndo() {
        if (kept) return;
        for (const auto& [e, old] : edgeTolerances) {
            // A null curve removes the edge's parameter lines on this face's surface and leaves
            // those on other faces alone.
            builder.UpdateEdge(e, Handle(Geom2d_Curve)(), face, 0);
            // Written straight into the shared edge because the builder's updates only ever raise
            // a tolerance and could not bring the old one back.
            Handle(BRep_TEdge)::DownCast(e.TShape())->Tolerance(old);
        }
        for (const auto& [v, old] : vertexTolerances) Handle(BRep_TVertex)::DownCast(v.TShape())->Tolerance(old);
    }
    void keep() { kept = true; }

private:
    BRep_Builder& builder;
    const TopoDS_Face& face;
    std::vector<std::pair<TopoDS_Edge, double>> edgeTolerances;
    std::vector<std::pair<TopoDS_Vertex, double>> vertexTolerances;
    bool kept = false;
};

}  // namespace

// Returns true once the face is in the shell, and false, with the shell unchanged, when the region
// does not suit. Loops are taken by value because they may be reversed here. The frame passes
// through several turns before the carrier surface is made from it, and parameters taken earlier
// do not hold for the final frame.
bool MeshSolidBuilder::addCurvedFace(const SurfaceFit& fit, const std::vector<int>& facets,
                                     std::vector<std::vector<int>> loops, bool simple) {
    if (loops.empty() || !simple) return false;
    gp_Ax3 frame = fit.frame;
    auto angleOf = [&](const gp_Ax3& f, int i) { return FittedSurface(fit, f).uv(positionOf(mesh, i)).X(); };
    // How often each loop winds about the frame's axis; empty when a step jumps.
    auto windingsAbout = [&](const gp_Ax3& f) {
        std::vector<int> winding(loops.size(), 0);
        for (size_t l = 0; l < loops.size(); ++l) {
            double turn = 0;
            const auto& loop = loops[l];
            for (size_t i = 0; i < loop.size(); ++i) {
                // The step from the last position back to the first is included. Beyond a quarter
                // turn the direction of a step becomes doubtful: a ring of eight equal steps adds
                // pi/4 each time and winds once, while three equal steps of 2.09 are refused.
                const double step = wrapped(angleOf(f, loop[(i + 1) % loop.size()]) - angleOf(f, loop[i]));
                if (std::abs(step) > std::numbers::pi / 2) return std::vector<int>{};
                turn += step;
            }
            winding[l] = int(std::lround(turn / twoPi));
            // A closed loop must come back to a whole number of turns; anything else means the
            // angles along it cannot be relied on.
            if (std::abs(turn - winding[l] * twoPi) > 1e-3) return std::vector<int>{};
        }
        return winding;
    };
    auto windingLoops = [](const std::vector<int>& w) { return std::count_if(w.begin(), w.end(), [](int x) { return x != 0; }); };
    bool cap = false;  // a sphere's region round one pole
    if (fit.kind == FitKind::sphere) {
        gp_XYZ mean(0, 0, 0);
        // Cross products grow with area, so the sum is an area-weighted normal. It vanishes when
        // the facets' directions cancel, and then no axis can be chosen.
        for (int f : facets) mean += facetCross(mesh, f).XYZ();
        if (mean.Modulus() <= 0) return false;
        const gp_Dir towards(mean);
        // A region that one loop rings has its pole on the mean normal; any other has
        // its poles away from it, on an axis square to the mean normal.
        frame = gp_Ax3(fit.frame.Location(), towards);
        const auto w = windingsAbout(frame);
        cap = !w.empty() && windingLoops(w) == 1;
        // The cross product needs an axis well away from the mean normal: within 0.5 radians of X,
        // or of its opposite, Y is used instead.
        if (!cap)
            frame = gp_Ax3(fit.frame.Location(),
                           towards.IsParallel(gp::DX(), 0.5) ? towards.Crossed(gp::DY()) : towards.Crossed(gp::DX()));
    }
    // Which way the surface faces, from the region's largest facet.
    int largest = facets.front();
    // The largest facet has the most reliable normal; the strict comparison keeps the first of
    // equals.
    for (int f : facets)
        if (facetCross(mesh, f).SquareMagnitude() > facetCross(mesh, largest).SquareMagnitude()) largest = f;
    const auto& big = mesh.facets[size_t(largest)];
    bool sameSense = true;
    const gp_Pnt middle((positionOf(mesh, big[0]).XYZ() + positionOf(mesh, big[1]).XYZ() + positionOf(mesh, big[2]).XYZ()) / 3);
    {
        const FittedSurface probe(fit, frame);
        const gp_Pnt2d at = probe.uv(middle);
        gp_Pnt p;
        gp_Vec du, dv;
        probe.surface()->D1(at.X(), at.Y(), p, du, dv);
        // Compares the surface's normal at the facet's middle with the facet's own. When they
        // oppose, the loops are reversed so that the face can be built as if they agreed, and it
        // is turned over when added to the shell.
        sameSense = du.Crossed(dv).Dot(facetCross(mesh, largest)) >= 0;
        // Built along the surface's own normal, then turned over.
        if (!sameSense)
            for (auto& loop : loops) std::reverse(loop.begin(), loop.end());
    }
    // Counted again because the loops may have been reversed, which changes the sign of a winding,
    // and a sphere's frame may have been replaced.
    const std::vector<int> winding = windingsAbout(frame);
    if (winding.empty()) return false;
    const auto wraps = windingLoops(winding);
    int up = -1, down = -1;  // the two loops of a band, winding forwards and back; a cap's one
    if (cap) {
        if (wraps != 1) return false;
        // After any reversal the ring has to wind forwards, since the cap is built up to the pole
        // at +pi/2. A ring winding backwards is not found and the region is refused.
        up = int(std::find(winding.begin(), winding.end(), 1) - winding.begin());
        if (up >= int(loops.size())) return false;
        // Puts the ring's first position at angle 0, where the seam will rise.
        frame.Rotate(frame.Axis(), angleOf(frame, loops[size_t(up)][0]));
    } else if (wraps == 2 && fit.kind != FitKind::sphere) {
        // A band needs one loop each way round. Two loops winding the same way leave up or down at
        // -1 and are refused.
        for (size_t l = 0; l < loops.size(); ++l) {
            if (winding[l] == 1) up = int(l);
            if (winding[l] == -1) down = int(l);
        }
        if (up < 0 || down < 0) return false;
        // The seam starts at the first position of the forward loop: its angle is 0.
        const double turn = angleOf(frame, loops[size_t(up)][0]);
        frame.Rotate(frame.Axis(), turn);
    } else if (wraps == 0) {
        // Parameters start in the widest gap between the region's angles.
        std::vector<double> angles;
        for (const auto& loop : loops)
            for (int i : loop) angles.push_back(angleOf(frame, i));
        std::sort(angles.begin(), angles.end());
        // The first candidate is the gap across the join of the period. For angles 0.2, 0.4 and
        // 6.0 it is 0.48, but 0.4 to 6.0 leaves 5.6, so the start moves to 3.2 and the region lies
        // clear of both ends of the period.
        double gap = angles.front() + twoPi - angles.back(), at = angles.back() + gap / 2;
        for (size_t i = 1; i < angles.size(); ++i)
            if (angles[i] - angles[i - 1] > gap) {
                gap = angles[i] - angles[i - 1];
                at = angles[i - 1] + gap / 2;
            }
        // With hardly any gap, no start of the period would keep clear of the region.
        if (gap < 1e-3) return false;
        frame.Rotate(frame.Axis(), at);
    } else {
        return false;
    }
    // The frame must not turn after this: the face's surface and the parameters below all come
    // from this carrier.
    const FittedSurface carrier(fit, frame);
    // Near a pole the angle changes wildly for small moves, so border positions must stay below
    // it, at 1.5 of the 1.57 radians for a cap and at 1.4 otherwise.
    if (fit.kind == FitKind::sphere)
        for (const auto& loop : loops)
            for (int i : loop)
                if (std::abs(carrier.uv(positionOf(mesh, i)).Y()) > (cap ? 1.5 : 1.4)) return false;
    const Handle(Geom_Surface) surface = carrier.surface();
    // Parameters along each loop, the angle kept continuous from its first position.
    auto unwrappedLoop = [&](const std::vector<int>& loop, double start) {
        std::vector<gp_Pnt2d> out;
        double u = start, previous = 0;
        for (size_t i = 0; i <= loop.size(); ++i) {
            const gp_Pnt2d p = carrier.uv(positionOf(mesh, loop[i % loop.size()]));
            if (i > 0) u += wrapped(p.X() - previous);
            previous = p.X();
            out.emplace_back(u, p.Y());
        }
        return out;
    };
    TopoDS_Face face;
    builder.MakeFace(face, surface, tolerance);
    std::vector<std::tuple<TopoDS_Edge, gp_Pnt2d, gp_Pnt2d>> placed;
    // Only builds the wire and notes the parameters. Placing waits until the face holds its wires
    // and the undo has recorded the old tolerances. For a step from position 7 to 3 the two points
    // are swapped to follow the edge.
    auto addLoopEdges = [&](TopoDS_Wire& wire, const std::vector<int>& loop, const std::vector<gp_Pnt2d>& uv) {
        for (size_t i = 0; i < loop.size(); ++i) {
            const int a = loop[i], b = loop[(i + 1) % loop.size()];
            const TopoDS_Edge e = edge(a, b);
            builder.Add(wire, e);
            // The edge runs from its smaller position to its larger.
            placed.emplace_back(e, a < b ? uv[i] : uv[i + 1], a < b ? uv[i + 1] : uv[i]);
        }
    };
    auto inside = [&](const std::vector<gp_Pnt2d>& uv, double low, double high) {
        return std::all_of(uv.begin(), uv.end(), [&](const gp_Pnt2d& p) { return p.X() > low && p.X() < high; });
    };
    std::vector<TopoDS_Wire> wires;
    TopoDS_Edge seam;
    gp_Pnt2d seamLeft[2], seamRight[2];
    TopoDS_Edge pole;
    if (cap) {
        // Up the seam from the loop's first position to the pole, round the pole
        // (an edge without extent) and down again.
        const auto& ring = loops[size_t(up)];
        const auto uv = unwrappedLoop(ring, 0);
        // The seam's two lines are drawn exactly at 0 and 2 pi, so the ring has to end there.
        if (std::abs(uv.back().X() - twoPi) > 1e-6) return false;
        for (size_t l = 0; l < loops.size(); ++l) {
            if (int(l) == up) continue;
            const auto hole = unwrappedLoop(loops[l], carrier.uv(positionOf(mesh, loops[l][0])).X());
            // A hole reaching either end of the period would cross the seam.
            if (!inside(hole, 0, twoPi)) return false;
        }
        const double vA = uv.front().Y(), r = fit.radius;
        const gp_Pnt centre = frame.Location();
        const gp_Dir x = frame.XDirection(), z = frame.Direction();
        // The ring starts at angle 0, so the seam lies in the plane of x and z. This points from
        // the centre to the ring's first position, and the next direction is the way to the pole.
        const gp_Dir along(std::cos(vA) * x.XYZ() + std::sin(vA) * z.XYZ());
        const gp_Dir upwards(-std::sin(vA) * x.XYZ() + std::cos(vA) * z.XYZ());
        TopoDS_Vertex top;
        builder.MakeVertex(top, centre.Translated(gp_Vec(z) * r), tolerance);
        seam = TopoDS_Edge();
        builder.MakeEdge(seam, new Geom_Circle(gp_Ax2(centre, along.Crossed(upwards), along), r), tolerance);
        builder.Add(seam, vertex(ring[0]).Oriented(TopAbs_FORWARD));
        builder.Add(seam, top.Oriented(TopAbs_REVERSED));
        // The arc starts at latitude vA and ends at the pole: from pi/6 it covers pi/3.
        builder.Range(seam, 0, std::numbers::pi / 2 - vA);
        builder.MakeEdge(pole);
        builder.Add(pole, top.Oriented(TopAbs_FORWARD));
        builder.Add(pole, top.Oriented(TopAbs_REVERSED));
        builder.Degenerated(pole, Standard_True);
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        addLoopEdges(wire, ring, uv);
        // In parameters the wire is a closed outline: the ring from 0 to 2 pi, up the seam at 2
        // pi, back along the pole to 0 and down the seam at 0. Another order would leave it open.
        builder.Add(wire, seam.Oriented(TopAbs_FORWARD));
        builder.Add(wire, pole.Oriented(TopAbs_FORWARD));
        builder.Add(wire, seam.Oriented(TopAbs_REVERSED));
        wire.Closed(true);
        wires.push_back(wire);
        for (size_t l = 0; l < loops.size(); ++l) {
            if (int(l) == up) continue;
            TopoDS_Wire hole;
            builder.MakeWire(hole);
            addLoopEdges(hole, loops[l], unwrappedLoop(loops[l], carrier.uv(positionOf(mesh, loops[l][0])).X()));
            hole.Closed(true);
            wires.push_back(hole);
        }
        for (const TopoDS_Wire& w : wires) builder.Add(face, w);
        PlacementUndo undo(builder, face);
        for (const auto& [e, first, last] : placed) putOnSurface(e, first, last, face, surface);
        const double span = std::numbers::pi / 2 - vA;
        // The first line serves the seam's forward use at 2 pi, the second its reversed use at 0.
        // Both climb at unit speed from vA, matching the angle along the arc in space.
        builder.UpdateEdge(seam, new Geom2d_Line(gp_Pnt2d(twoPi, vA), gp_Dir2d(0, 1)),
                           new Geom2d_Line(gp_Pnt2d(0, vA), gp_Dir2d(0, 1)), face, 2 * tolerance);
        builder.Range(seam, face, 0, span);
        // Runs from 2 pi down to 0, joining the tops of the two seam lines.
        builder.UpdateEdge(pole, new Geom2d_Line(gp_Pnt2d(twoPi, std::numbers::pi / 2), gp_Dir2d(-1, 0)), face, tolerance);
        builder.Range(pole, face, 0, twoPi);
        // Raised after the undo took its record, so a rejected cap gives this shared vertex its
        // old tolerance back.
        builder.UpdateVertex(vertex(ring[0]), 2 * tolerance);
        if (!curvedFaceValid(face)) return false;
        undo.keep();
        builder.Add(shell, sameSense ? face : TopoDS::Face(face.Reversed()));
        return true;
    }
    if (up >= 0) {
        const auto& forward = loops[size_t(up)];
        const auto& back = loops[size_t(down)];
        // The seam ends at the back loop's position nearest to angle 0.
        size_t nearest = 0;
        for (size_t i = 1; i < back.size(); ++i)
            if (std::abs(wrapped(carrier.uv(positionOf(mesh, back[i])).X())) <
                std::abs(wrapped(carrier.uv(positionOf(mesh, back[nearest])).X())))
                nearest = i;
        // Rotates the loop without changing its direction: 4, 5, 6 with nearest at 1 becomes 5, 6,
        // 4.
        std::vector<int> backLoop(back.begin() + long(nearest), back.end());
        backLoop.insert(backLoop.end(), back.begin(), back.begin() + long(nearest));
        const auto forwardUv = unwrappedLoop(forward, 0);
        const double endAngle = wrapped(carrier.uv(positionOf(mesh, backLoop[0])).X());
        // The back loop winds backwards, so it starts one period up, at the top of the right seam
        // line, and comes down to endAngle, the top of the left one.
        const auto backUv = unwrappedLoop(backLoop, endAngle + twoPi);
        if (std::abs(forwardUv.back().X() - twoPi) > 1e-6 || std::abs(backUv.back().X() - endAngle) > 1e-6) return false;
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        addLoopEdges(wire, forward, forwardUv);
        // Loops touching at this position would leave a seam without length.
        if (forward[0] == backLoop[0]) return false;
        seam = lineEdge(forward[0], backLoop[0]);
        builder.Add(wire, seam.Oriented(TopAbs_FORWARD));
        addLoopEdges(wire, backLoop, backUv);
        builder.Add(wire, seam.Oriented(TopAbs_REVERSED));
        wire.Closed(true);
        wires.push_back(wire);
        seamRight[0] = forwardUv.back();
        seamRight[1] = backUv.front();
        seamLeft[0] = forwardUv.front();
        seamLeft[1] = backUv.back();
        for (size_t l = 0; l < loops.size(); ++l) {
            if (int(l) == up || int(l) == down) continue;
            const double start = carrier.uv(positionOf(mesh, loops[l][0])).X();
            const auto uv = unwrappedLoop(loops[l], start);
            // The seam may slant from 0 to endAngle, and its copy likewise a period on. Holes must
            // keep to the strip clear of both: for endAngle 0.2 from 0.2 to 2 pi, for -0.2 from 0
            // to 6.08.
            if (!inside(uv, std::max(0.0, endAngle) + 1e-9, twoPi + std::min(0.0, endAngle) - 1e-9)) return false;
            TopoDS_Wire hole;
            builder.MakeWire(hole);
            addLoopEdges(hole, loops[l], uv);
            hole.Closed(true);
            wires.push_back(hole);
        }
    } else {
        for (const auto& loop : loops) {
            const auto uv = unwrappedLoop(loop, carrier.uv(positionOf(mesh, loop[0])).X());
            // The frame was turned to the widest gap, so each loop should fit in one period
            // without a seam; one that does not is refused.
            if (!inside(uv, 0, twoPi)) return false;
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            addLoopEdges(wire, loop, uv);
            wire.Closed(true);
            wires.push_back(wire);
        }
    }
    for (const TopoDS_Wire& wire : wires) builder.Add(face, wire);
    // Made once the wires are in the face and before the first edge is placed. From here a return
    // without keep() takes the placement back.
    PlacementUndo undo(builder, face);
    for (const auto& [e, first, last] : placed) putOnSurface(e, first, last, face, surface);
    // The seam bounds the face on both sides, so it gets two lines: the right one for its forward
    // use and the left one for its reversed use.
    if (!seam.IsNull()) putOnSurface(seam, seamRight[0], seamRight[1], face, surface, &seamLeft[0], &seamLeft[1]);
    if (!curvedFaceValid(face)) return false;
    undo.keep();
    builder.Add(shell, sameSense ? face : TopoDS::Face(face.Reversed()));
    return true;
}

}  // namespace mk
