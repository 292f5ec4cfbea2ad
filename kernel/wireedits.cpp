// Preparing lofts and sweeps: vertex positions, the first edge of a path, edges of
// wire bodies turned round or made to run on from one edge, a vertex imprinted on a
// profile edge, and sheets turned over. Tags survive through each edit's history.
#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/pkedits.h"
#include "kernel/units.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <deque>

using namespace mk;

namespace {

// The same edge running the other way: a new curve, the same vertices swapped.
TopoDS_Edge turnedRound(const TopoDS_Edge& edge) {
    // Taken forward, the start vertex belongs to the first parameter and the end vertex to the
    // last, whichever way the edge stands in its wire.
    const TopoDS_Edge forward = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
    double first = 0, last = 0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(forward, first, last);
    if (curve.IsNull()) fail(pkx::err::wrong_class, "edge", 1);
    TopoDS_Vertex start, end;
    TopExp::Vertices(forward, start, end);
    // Reversed returns a new curve, so the one held by the old edge is not changed.
    const Handle(Geom_Curve) reversed = curve->Reversed();
    // Bounds swap along with the vertices. On a line, where the reversed parameter of u is -u, an
    // edge from 2 to 5 becomes one from -5 to -2, still running upwards as an edge must.
    BRepBuilderAPI_MakeEdge maker(reversed, end, start, reversed->ReversedParameter(last),
                                  reversed->ReversedParameter(first));
    if (!maker.IsDone()) fail(pkx::err::modelling_failure, "edge", 1);
    return maker.Edge();
}

// An edge together with the body and wire it was found in, as publishWire needs all of them to put
// an edited wire back.
struct WireEdge {
    RecordPtr body;
    TopoDS_Edge edge;
    TopoDS_Wire wire;  // the wire of the body holding the edge
};

// Resolves an edge tag and searches the body's wires for the edge. The comparison ignores
// orientation, so an edge that stands reversed in its wire is found too. Edges of other body types
// are refused.
WireEdge wireEdge(int tag) {
    const Resolved r = requireSub(tag, Kind::edge, "edge");
    if (r.top->bodyType != PK_BODY_type_wire_c) fail(pkx::err::wrong_class, "edge", 1, tag);
    WireEdge out{r.top, edgeShape(r), {}};
    for (TopExp_Explorer it(r.top->topo->shape, TopAbs_WIRE); it.More(); it.Next())
        for (TopExp_Explorer e(it.Current(), TopAbs_EDGE); e.More(); e.Next())
            if (e.Current().IsSame(out.edge)) out.wire = TopoDS::Wire(it.Current());
    if (out.wire.IsNull()) fail(pkx::err::wrong_class, "edge", 1, tag);
    return out;
}

// The body with one wire replaced by the edges in order, each running its own way.
void publishWire(const WireEdge& in, const std::vector<TopoDS_Edge>& edges, const BRepTools_History& history) {
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    // Edges go in forward, so direction along the path rests on each edge's own curve and not on
    // an orientation flag. That is why callers turn an edge by building a new one.
    for (const TopoDS_Edge& e : edges) builder.Add(wire, e.Oriented(TopAbs_FORWARD));
    // A new wire starts out flagged as open. Turning or splitting edges does not change whether
    // the loop closes, so the old wire's answer still holds.
    wire.Closed(BRep_Tool::IsClosed(in.wire));
    TopoDS_Shape shape = wire;
    // When the body's shape is the wire itself, the new wire takes its place outright; otherwise
    // it is swapped inside the larger shape and its neighbours stay as they are.
    if (in.body->topo->shape.ShapeType() != TopAbs_WIRE) {
        BRepTools_ReShape reshape;
        reshape.Replace(in.wire, wire);
        shape = reshape.Apply(in.body->topo->shape);
    }
    publishTransferred(TagTransfer({in.body}).transfer(shape, history));
}

// The wire's edges in stored order, which the edits keep for the edges they do not move.
std::vector<TopoDS_Edge> edgesOf(const TopoDS_Wire& wire) {
    std::vector<TopoDS_Edge> out;
    for (TopoDS_Iterator it(wire); it.More(); it.Next()) out.push_back(TopoDS::Edge(it.Value()));
    return out;
}

// The vertex where the edge's curve begins, regardless of the edge's orientation in a wire. It can
// be null on an edge without an end there.
TopoDS_Vertex startOf(const TopoDS_Edge& e) {
    TopoDS_Vertex a, b;
    TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), a, b);
    return a;
}
TopoDS_Vertex endOf(const TopoDS_Edge& e) {
    TopoDS_Vertex a, b;
    TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), a, b);
    return b;
}

// The face of a sheet holding the edge, when it is its only face there.
TopoDS_Face onlyFaceOf(const Record& body, const TopoDS_Edge& edge) {
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    // Unique ancestors list a face once even when the edge occurs twice in it, as a seam does.
    TopExp::MapShapesAndUniqueAncestors(body.topo->shape, TopAbs_EDGE, TopAbs_FACE, faces);
    const int i = faces.FindIndex(edge);
    // An index of zero means the edge is not in the shape. An edge between two faces is refused as
    // well, because withPieces rebuilds only one face and the other would keep the old edge.
    if (i == 0 || faces(i).Extent() != 1) fail(pkx::err::unsupported, "edge", 1);
    return TopoDS::Face(faces(i).First());
}

// The face with the edge replaced by the pieces (in the edge's own direction).
TopoDS_Face withPieces(const TopoDS_Face& face, const TopoDS_Edge& edge, const std::vector<TopoDS_Edge>& pieces) {
    BRep_Builder builder;
    // The empty copy keeps the surface and tolerance but has no wires; they are rebuilt one by one
    // below.
    TopoDS_Face rebuilt = TopoDS::Face(face.Oriented(TopAbs_FORWARD).EmptyCopied());
    // Face and wires are walked without combining orientations, so each stored flag can be copied
    // as it stands.
    for (TopoDS_Iterator w(face.Oriented(TopAbs_FORWARD), false); w.More(); w.Next()) {
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        for (TopoDS_Iterator e(w.Value(), false); e.More(); e.Next()) {
            // IsSame ignores orientation, so both uses of a seam edge would be replaced.
            if (!e.Value().IsSame(edge)) {
                builder.Add(wire, e.Value());
                continue;
            }
            // Pieces a and b follow the edge's curve. A wire that uses the edge reversed walks it
            // from end to start, so it needs b before a, each of them reversed too.
            const bool forward = e.Value().Orientation() == TopAbs_FORWARD;
            std::vector<TopoDS_Edge> ordered = pieces;
            if (!forward) std::reverse(ordered.begin(), ordered.end());
            for (const TopoDS_Edge& p : ordered) builder.Add(wire, p.Oriented(e.Value().Orientation()));
        }
        wire.Orientation(w.Value().Orientation());
        wire.Closed(Standard_True);
        builder.Add(rebuilt, wire);
    }
    // The rebuilding was done on the forward face, so the original orientation is put back last.
    return TopoDS::Face(rebuilt.Oriented(face.Orientation()));
}

}  // namespace

int PK_VERTEX_ask_point(int vertex, double position[3]) {
    return fenced("PK_VERTEX_ask_point", [&] {
        if (!position) fail(pkx::err::bad_argument, "position", 2);
        const Resolved r = requireSub(vertex, Kind::vertex, "vertex");
        const BodyTopology& topo = *r.top->topo;
        // The tag leads to an index in the body's vertex map, and the map to the vertex whose
        // position is converted for the caller.
        pointOut(BRep_Tool::Pnt(TopoDS::Vertex(topo.vertices(topo.byTag.at(vertex).index))), position);
    });
}

// For a wire body, the first edge is the one stored first in its first wire, so it follows the
// order set by publishWire. Other bodies give the first entry of their edge tags. A body without
// edges answers 0 and does not fail.
int PK_BODY_ask_first_edge(int body, int* edge) {
    return fenced("PK_BODY_ask_first_edge", [&] {
        if (!edge) fail(pkx::err::bad_argument, "edge", 2);
        const RecordPtr record = liveBody(body, "body", 1);
        *edge = 0;
        TopExp_Explorer wires(record->topo->shape, TopAbs_WIRE);
        if (record->bodyType == PK_BODY_type_wire_c && wires.More()) {
            TopoDS_Iterator first(wires.Current());
            if (first.More()) *edge = tagOfSubShape(*record, first.Value());
        } else if (record->topo->edges.Extent() > 0) {
            *edge = record->topo->edgeTags.front();
        }
    });
}

// Replaces one edge of a wire body by its turned copy in the same place in the order; the other
// edges keep their curves.
int PK_EDGE_reverse(int edge) {
    return fenced("PK_EDGE_reverse", [&] {
        const WireEdge in = wireEdge(edge);
        BRepTools_History history;
        std::vector<TopoDS_Edge> edges = edgesOf(in.wire);
        for (TopoDS_Edge& e : edges)
            if (e.IsSame(in.edge)) {
                const TopoDS_Edge turned = turnedRound(e);
                // The history has to be told before e is overwritten, as it needs the old edge to
                // link to the new one.
                history.AddModified(e, turned);
                e = turned;
            }
        publishWire(in, edges, history);
    });
}

// Grows a chain from the given edge, first onwards from its end and then backwards from its start,
// turning each edge that runs against it. The given edge itself keeps its direction.
int PK_EDGE_propagate_orientation(int edge) {
    return fenced("PK_EDGE_propagate_orientation", [&] {
        const WireEdge in = wireEdge(edge);
        std::vector<TopoDS_Edge> rest = edgesOf(in.wire);
        // The given edge leaves the pool first, otherwise a closed loop would pick it up again.
        rest.erase(std::remove_if(rest.begin(), rest.end(), [&](const TopoDS_Edge& e) { return e.IsSame(in.edge); }),
                   rest.end());
        BRepTools_History history;
        std::deque<TopoDS_Edge> chain{TopoDS::Edge(in.edge.Oriented(TopAbs_FORWARD))};
        // Takes the edge of `rest` meeting the vertex, turned to run away from (or into) it.
        auto take = [&](const TopoDS_Vertex& at, bool away) -> std::optional<TopoDS_Edge> {
            // Where several edges meet at the vertex, the first in stored order wins. Turned edges
            // keep the same vertices, so IsSame still finds the next neighbour after a turn.
            for (auto it = rest.begin(); it != rest.end(); ++it) {
                const bool starts = startOf(*it).IsSame(at), ends = endOf(*it).IsSame(at);
                if (!starts && !ends) continue;
                TopoDS_Edge next = TopoDS::Edge(it->Oriented(TopAbs_FORWARD));
                // Going onwards, an edge that starts at the vertex already fits and one that ends
                // there is turned; going backwards it is the other way round.
                if (away != starts) {
                    const TopoDS_Edge turned = turnedRound(next);
                    history.AddModified(next, turned);
                    next = turned;
                }
                // Each edge taken shrinks the pool, so both walks come to an end. On a closed loop
                // the onward walk uses up the whole loop and the backward walk finds nothing.
                rest.erase(it);
                return next;
            }
            return std::nullopt;
        };
        while (auto next = take(endOf(chain.back()), true)) chain.push_back(*next);
        while (auto previous = take(startOf(chain.front()), false)) chain.push_front(*previous);
        std::vector<TopoDS_Edge> edges(chain.begin(), chain.end());
        edges.insert(edges.end(), rest.begin(), rest.end());  // pieces not joined to the chain
        publishWire(in, edges, history);
    });
}

// Puts a vertex on an edge at a given point and returns its tag. The edge is replaced by two
// pieces, or by one that starts elsewhere if it is closed, and the body is published again through
// its wire or its face.
int PK_EDGE_imprint_point(int edge, int point, int* vertex) {
    if (vertex) *vertex = 0;
    return fenced("PK_EDGE_imprint_point", [&] {
        if (!vertex) fail(pkx::err::bad_argument, "vertex", 3);
        const Resolved r = requireSub(edge, Kind::edge, "edge");
        const std::optional<Resolved> p = Session::get().resolve(point);
        const gp_Pnt at = requireKind(p, Kind::point, "point", 2, point).top->point;
        // Forward orientation makes the start, the end and the pieces below follow the curve's
        // parameters.
        const TopoDS_Edge e = TopoDS::Edge(edgeShape(r).Oriented(TopAbs_FORWARD));
        // The point may be off the curve by the smallest size or by the edge's own tolerance,
        // whichever is larger.
        const double tolerance = std::max(units::lengthIn(kSmallestSize), BRep_Tool::Tolerance(e));
        // A point on a vertex of the edge is that vertex.
        for (const TopoDS_Vertex& v : {startOf(e), endOf(e)})
            if (!v.IsNull() && BRep_Tool::Pnt(v).Distance(at) <= std::max(tolerance, BRep_Tool::Tolerance(v))) {
                *vertex = tagOfSubShape(*r.top, v);
                // The existing vertex answers the call and the body is not edited, which also
                // avoids a piece of almost no length.
                return;
            }
        double first = 0, last = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(e, first, last);
        if (curve.IsNull()) fail(pkx::err::wrong_class, "edge", 1, edge);
        // The search is limited to the edge's own range, so a point beside the curve's extension
        // finds no foot there and is refused.
        GeomAPI_ProjectPointOnCurve projection(at, curve, first, last);
        if (projection.NbPoints() == 0 || projection.LowerDistance() > tolerance)
            fail(pkx::err::not_on_curve, "point", 2, point);
        const double t = projection.LowerDistanceParameter();
        BRep_Builder builder;
        TopoDS_Vertex made;
        // The vertex sits on the curve and not at the given point, which can be up to the
        // tolerance away.
        builder.MakeVertex(made, curve->Value(t), tolerance);
        std::vector<TopoDS_Edge> pieces;
        const TopoDS_Vertex start = startOf(e), end = endOf(e);
        if (start.IsSame(end)) {
            // A closed edge starts again at the point, when its curve runs on past its end.
            if (!curve->IsPeriodic()) fail(pkx::err::unsupported, "edge", 1, edge);
            // One full period from the point gives a single edge with the new vertex at both ends:
            // a circle from 0 to 2 pi imprinted at pi/2 runs from pi/2 to 5 pi/2. The old vertex
            // is no longer part of the edge.
            const double period = curve->Period();
            BRepBuilderAPI_MakeEdge maker(curve, made, made, t, t + period);
            if (!maker.IsDone()) fail(pkx::err::modelling_failure, "edge", 1, edge);
            pieces.push_back(maker.Edge());
        } else {
            // Both pieces run the curve's way and share the new vertex: a range of 0 to 10
            // imprinted at 4 gives 0 to 4 and 4 to 10. publishWire and withPieces rely on this
            // order.
            BRepBuilderAPI_MakeEdge a(curve, start, made, first, t), b(curve, made, end, t, last);
            if (!a.IsDone() || !b.IsDone()) fail(pkx::err::modelling_failure, "edge", 1, edge);
            pieces = {a.Edge(), b.Edge()};
        }
        BRepTools_History history;
        // Every piece is recorded as coming from the old edge, so the tag transfer can trace it.
        for (const TopoDS_Edge& piece : pieces) history.AddModified(e, piece);
        TopoDS_Shape shape;
        if (r.top->bodyType == PK_BODY_type_wire_c) {
            const WireEdge in = wireEdge(edge);
            std::vector<TopoDS_Edge> edges;
            for (const TopoDS_Edge& old : edgesOf(in.wire)) {
                // The pieces take the old edge's place in the sequence, so the path order is kept.
                if (!old.IsSame(e)) edges.push_back(old);
                else edges.insert(edges.end(), pieces.begin(), pieces.end());
            }
            publishWire(in, edges, history);
        } else {
            const TopoDS_Face face = onlyFaceOf(*r.top, e);
            const TopoDS_Face rebuilt = withPieces(face, e, pieces);
            history.AddModified(face, rebuilt);
            BRepTools_ReShape reshape;
            reshape.Replace(face, rebuilt);
            shape = reshape.Apply(r.top->topo->shape);
            // The rebuilt face is checked within the whole shape before publishing, so a failure
            // here leaves the body as it was.
            if (!isValidShape(shape)) fail(pkx::err::check_failure, "edge", 1, edge);
            publishTransferred(TagTransfer({r.top}).transfer(shape, history));
        }
        // r still holds the record from before the edit, which does not know the new vertex, so
        // the body is looked up again by its tag.
        const std::optional<Resolved> body = Session::get().resolve(r.top->tag);
        *vertex = body ? tagOfSubShape(*body->top, made) : 0;
        if (!*vertex) fail(pkx::err::modelling_failure, "edge", 1, edge);
    });
}

int PK_BODY_reverse_orientation(int body) {
    return fenced("PK_BODY_reverse_orientation", [&] {
        const RecordPtr record = liveBody(body, "body", 1);
        if (record->bodyType != PK_BODY_type_sheet_c) fail(pkx::err::wrong_class, "body", 1, body);
        // Reversing flips only the orientation flag. Faces, edges and vertices stay the same
        // underlying shapes, so an empty history is enough to match them.
        publishTransferred(TagTransfer({record}).transfer(record->topo->shape.Reversed(), BRepTools_History()));
    });
}
