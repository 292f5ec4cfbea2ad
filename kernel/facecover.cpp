// Covering holes: the open boundary loops of the given faces each get a new face,
// a plane when the loop is planar, otherwise a surface filled through the loop; the
// faces are sewn into the body, which becomes a solid once it is closed.
#include "kernel/bodyops.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/classes.h"
#include "kernel/holecover.h"
#include "kernel/pkedits.h"
#include "kernel/units.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRepOffsetAPI_MakeFilling.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace mk;

namespace {

// Built by openLoops and then read in order: the loop, its cover and its tracking record share one
// index in PK_FACE_cover.
struct Loop {
    TopoDS_Wire wire;
    std::vector<int> faces;  // tags of the given faces it bounds
};

// True for the outer boundary of a single plane face: a cover would lie on the face.
bool boundsOwnPlane(const Record& body, const Loop& loop) {
    // A loop that runs along two or more faces cannot be the outline of one of them.
    if (loop.faces.size() != 1) return false;
    const TopoDS_Face face = TopoDS::Face(body.topo->faces(body.topo->byTag.at(loop.faces[0]).index));
    if (BRepAdaptor_Surface(face, Standard_False).GetType() != GeomAbs_Plane) return false;
    // The map ignores orientation, so edges match whichever way the loop runs. A hole in the plane
    // face has edges outside this map and therefore still gets a cover.
    TopTools_IndexedMapOfShape outer;
    TopExp::MapShapes(BRepTools::OuterWire(face), TopAbs_EDGE, outer);
    for (TopExp_Explorer it(loop.wire, TopAbs_EDGE); it.More(); it.Next())
        if (!outer.Contains(it.Current())) return false;
    return true;
}

// The closed loops of the edges the given faces have on the body's open boundary; the
// outer boundary of a lone plane face is not one.
std::vector<Loop> openLoops(const Record& body, const std::vector<int>& faceTags, double tolerance) {
    // Taken over the whole body, not only the given faces: an edge shared with a face the caller
    // did not name is not open.
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopExp::MapShapesAndAncestors(body.topo->shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
    TopTools_IndexedMapOfShape taken;
    std::vector<std::pair<TopoDS_Shape, int>> faceOfEdge;
    for (int tag : faceTags) {
        const TopoDS_Face face = TopoDS::Face(body.topo->faces(body.topo->byTag.at(tag).index));
        for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge edge = TopoDS::Edge(it.Current());
            // Seams and poles bound no opening, and an edge already taken must not enter the wires
            // twice.
            if (BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, face) || taken.Contains(edge)) continue;
            // Counts distinct faces, since the ancestor list can name one face more than once.
            // Exactly one user means the edge is open; two or more mean it is joined.
            TopTools_IndexedMapOfShape users;
            for (const TopoDS_Shape& f : facesOfEdge.FindFromKey(edge)) users.Add(f);
            if (users.Extent() != 1) continue;
            taken.Add(edge);
            edges->Append(edge);
            faceOfEdge.emplace_back(edge, tag);
        }
    }
    std::vector<Loop> out;
    if (edges->IsEmpty()) return out;
    Handle(TopTools_HSequenceOfShape) wires;
    // With sharing switched on, edges are chained only where they have a vertex in common, so ends
    // that merely lie close together stay apart.
    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, tolerance, Standard_True, wires);
    for (int i = 1; i <= wires->Length(); ++i) {
        const TopoDS_Wire wire = TopoDS::Wire(wires->Value(i));
        TopoDS_Vertex first, last;
        TopExp::Vertices(wire, first, last);
        // Chains that do not return to their start are dropped. For a box without a lid, naming
        // three of the four walls gives three rim edges in an open chain and so no loop; all four
        // walls are needed.
        if (first.IsNull() || !first.IsSame(last)) continue;
        Loop loop{wire, {}};
        // Finds the faces each wire edge came from by comparing without orientation, since
        // chaining may have turned edges round. Each tag is kept once, in the order met along the
        // wire.
        for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next())
            for (const auto& [edge, tag] : faceOfEdge)
                if (edge.IsSame(it.Current()) && !std::count(loop.faces.begin(), loop.faces.end(), tag))
                    loop.faces.push_back(tag);
        if (!boundsOwnPlane(body, loop)) out.push_back(loop);
    }
    return out;
}

}  // namespace

namespace mk {

namespace {

// The face's outward normal at one of its vertices.
gp_Dir normalAt(const TopoDS_Face& face, const TopoDS_Vertex& vertex) {
    // Throws when the vertex has no parameters on the face; smoothAround catches that and treats
    // the loop as not smooth.
    const gp_Pnt2d uv = BRep_Tool::Parameters(vertex, face);
    gp_Pnt p;
    gp_Vec du, dv;
    BRepAdaptor_Surface(face).D1(uv.X(), uv.Y(), p, du, dv);
    // A direction cannot be made from a zero vector, so a point where the derivatives vanish or
    // run parallel, such as a cone's apex, throws here as well.
    gp_Dir normal(du.Crossed(dv));
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    return normal;
}

// Whether the faces beside the loop meet smoothly wherever two of them meet on it, as
// around a hole in a rounded surround; only then can a cover be tangent to them all.
bool smoothAround(const TopoDS_Wire& wire, const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdge) {
    std::vector<std::pair<TopoDS_Edge, TopoDS_Face>> beside;
    for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next()) {
        const int index = facesOfEdge.FindIndex(it.Current());
        // Tangency needs exactly one supporting face beside each edge, so an edge unknown to the
        // map or used by several faces rules it out.
        if (index == 0 || facesOfEdge(index).Extent() != 1) return false;
        beside.emplace_back(TopoDS::Edge(it.Current()), TopoDS::Face(facesOfEdge(index).First()));
    }
    try {
        for (size_t i = 0; i < beside.size(); ++i)
            for (size_t j = i + 1; j < beside.size(); ++j) {
                if (beside[i].second.IsSame(beside[j].second)) continue;
                TopoDS_Vertex shared;
                if (!TopExp::CommonVertex(beside[i].first, beside[j].first, shared)) continue;
                // The limit is in radians, about 4.6 degrees. The walls of an open box meet at
                // about 1.57 and fail, while faces that blend into each other pass.
                if (normalAt(beside[i].second, shared).Angle(normalAt(beside[j].second, shared)) > 0.08) return false;
            }
    } catch (const Standard_Failure&) {
        return false;
    }
    // A loop beside a single face has no pair to compare and counts as smooth, as for a hole cut
    // in one curved face.
    return true;
}

}  // namespace

// Planar loops exactly; others filled through them, tangent to the faces beside them
// where those meet smoothly, else (or when no tangent surface is found) only through them.
TopoDS_Face coverOf(const TopoDS_Wire& wire, const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdge,
                    double tolerance) {
    // The last argument restricts the search to planes, which makes the cast below valid. If no
    // face can be made on the plane, control falls through to the filling.
    BRepLib_FindSurface plane(wire, tolerance, Standard_True);
    if (plane.Found()) {
        BRepBuilderAPI_MakeFace maker(Handle(Geom_Plane)::DownCast(plane.Surface())->Pln(), wire, Standard_True);
        if (maker.IsDone()) return maker.Face();
    }
    const bool smooth = smoothAround(wire, facesOfEdge);
    for (bool tangent : {true, false}) {
        if (tangent && !smooth) continue;
        // A new filler for each attempt, so tangency constraints from a failed first try do not
        // carry over into the second.
        BRepOffsetAPI_MakeFilling filling;
        bool everyEdgeHasAFace = true;
        for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge edge = TopoDS::Edge(it.Current());
            const int index = facesOfEdge.FindIndex(edge);
            // The face is passed as support because G1 continuity is measured against it; the
            // second attempt gives the edge alone and asks only that the surface pass through it.
            if (tangent && index > 0 && facesOfEdge(index).Extent() == 1)
                filling.Add(edge, TopoDS::Face(facesOfEdge(index).First()), GeomAbs_G1);
            else if (tangent)
                everyEdgeHasAFace = false;
            else
                filling.Add(edge, GeomAbs_C0);
        }
        if (tangent && !everyEdgeHasAFace) continue;
        try {
            filling.Build();
        } catch (const Standard_Failure&) {
            // After the tangent attempt this moves on to the plain one; after the plain one the
            // loop ends and the null face below is returned.
            continue;
        }
        if (!filling.IsDone()) continue;
        TopExp_Explorer face(filling.Shape(), TopAbs_FACE);
        if (face.More()) return TopoDS::Face(face.Current());
    }
    // A null face tells the caller that no cover was found; PK_FACE_cover turns it into a
    // modelling failure.
    return {};
}

}  // namespace mk

int PK_FACE_cover(int n, const int* faces, const pkx::CoverOptions* options, pkx::TrackResults* tracking) {
    if (tracking) *tracking = pkx::TrackResults{};
    return fenced("PK_FACE_cover", [&] {
        if (n <= 0 || !faces) fail(pkx::err::bad_argument, "faces", 2);
        const pkx::CoverOptions defaults;
        // Without options the default tolerance applies, and it passes through the same check as a
        // given one.
        const double given = options ? options->tolerance : defaults.tolerance;
        if (!std::isfinite(given) || given <= 0) fail(pkx::err::bad_argument, "options", 3);
        const double tolerance = units::lengthIn(given);
        RecordPtr body;
        std::vector<int> tags;
        for (int i = 0; i < n; ++i) {
            const std::optional<Resolved> found = Session::get().resolve(faces[i]);
            const Resolved& face = requireKind(found, Kind::face, "faces", 2, faces[i]);
            // The first face decides the body; a later face of another body is an argument error.
            // Repeated tags are dropped, so they do not repeat in the loops or the tracking.
            if (!body) body = face.top;
            if (face.top->tag != body->tag) fail(pkx::err::bad_argument, "faces", 2, faces[i]);
            if (!std::count(tags.begin(), tags.end(), faces[i])) tags.push_back(faces[i]);
        }
        const std::vector<Loop> loops = openLoops(*body, tags, tolerance);
        // Reached when the faces have no open edges, when their open edges form no closed chain,
        // or when the only loops are outlines of single plane faces.
        if (loops.empty()) fail(pkx::err::bad_argument, "faces", 2, tags.front());

        BRepBuilderAPI_Sewing sewing(tolerance);
        sewing.Add(body->topo->shape);
        // Built from the body as it was before sewing, because the loops are made of those edges
        // and coverOf looks them up here.
        TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
        TopExp::MapShapesAndAncestors(body->topo->shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
        std::vector<TopoDS_Face> covers;
        for (const Loop& loop : loops) {
            const TopoDS_Face cover = coverOf(loop.wire, facesOfEdge, tolerance);
            // One loop without a cover fails the whole call. Nothing has been published by then,
            // so the other covers are simply discarded.
            if (cover.IsNull()) fail(pkx::err::modelling_failure, "faces", 2, loop.faces.front());
            covers.push_back(cover);
            sewing.Add(cover);
        }
        sewing.Perform();
        TopoDS_Shape result = sewing.SewedShape();
        // Copied from the sewing's own record of replaced shapes, which lets the transfer below
        // follow the body's faces and edges into the sewn result.
        BRepTools_History history = *sewing.GetContext()->History();
        // A shell the covers close becomes a solid, facing outwards.
        if (std::optional<TopoDS_Shape> made = solidOfClosedShell(result)) result = *made;
        // An opening may remain elsewhere, in which case the result stays a sheet; it must still
        // be one connected, valid piece.
        if (lumpsOf(result).size() != 1 || !isValidShape(result)) fail(pkx::err::modelling_failure, "faces", 2, body->tag);

        // Done ahead of the tracking, which needs the tags of the new faces, and published only
        // after the records are filled.
        Transferred transferred = TagTransfer({body}).transfer(result, history);
        OutArrays arrays;
        if (tracking) {
            std::vector<pkx::TrackRecord> records;
            for (size_t i = 0; i < loops.size(); ++i) {
                TopoDS_Shape sewn = covers[i];
                // Sewing may replace a cover when it joins its edges to the body, so the tag is
                // looked up for the replacement.
                if (sewing.IsModified(sewn)) sewn = sewing.Modified(sewn);
                int made = 0;
                // Takes the first nonzero tag among the resulting bodies. If there is none, the
                // record still names the original faces, with zero products and a null pointer.
                for (const auto& lump : transferred.bodies)
                    if (!made) made = tagOfSubShape(*lump, sewn);
                pkx::TrackRecord record;
                record.n_original_entities = int(loops[i].faces.size());
                record.original_entities = arrays.add(loops[i].faces);
                // Runs parallel to the original entities: one class entry for each face, all of
                // them the face class.
                record.original_classes = arrays.add(std::vector<int>(loops[i].faces.size(), pkx::cls::face));
                record.n_product_entities = made ? 1 : 0;
                record.product_entities = made ? arrays.add(std::vector<int>{made}) : nullptr;
                records.push_back(record);
            }
            tracking->track_records = arrays.add(records);
            tracking->n_track_records = int(records.size());
        }
        publishTransferred(transferred);
        arrays.keep();
    });
}
