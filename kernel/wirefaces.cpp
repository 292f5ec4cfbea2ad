// A planar face from the loops of a wire body, in place: the body keeps its tag
// and its edges theirs; the surface is the plane the loops lie in.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/edit.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeFix_Face.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>

#include <cmath>
#include <numbers>
#include <vector>

using namespace mk;

namespace {

// Tags of the old body's edges and vertices carried to the same sub-shapes of the new one.
std::shared_ptr<BodyTopology> keepTags(const TopoDS_Shape& shape, const BodyTopology& old, int bodyTag) {
    Session& s = Session::get();
    auto topo = std::make_shared<BodyTopology>();
    topo->shape = shape;
    auto tagAll = [&](TopAbs_ShapeEnum type, Kind kind, TopTools_IndexedMapOfShape& map, std::vector<int>& tags,
                      const TopTools_IndexedMapOfShape* oldMap, const std::vector<int>* oldTags) {
        TopExp::MapShapes(shape, type, map);
        for (int i = 1; i <= map.Extent(); ++i) {
            const int j = oldMap ? oldMap->FindIndex(map(i)) : 0;
            const int tag = j > 0 ? (*oldTags)[size_t(j - 1)] : s.newTag(kind, bodyTag);
            tags.push_back(tag);
            topo->byTag.emplace(tag, SubRef{kind, i});
        }
    };
    tagAll(TopAbs_FACE, Kind::face, topo->faces, topo->faceTags, nullptr, nullptr);
    tagAll(TopAbs_EDGE, Kind::edge, topo->edges, topo->edgeTags, &old.edges, &old.edgeTags);
    tagAll(TopAbs_VERTEX, Kind::vertex, topo->vertices, topo->vertexTags, &old.vertices, &old.vertexTags);
    tagAll(TopAbs_WIRE, Kind::loop, topo->loops, topo->loopTags, nullptr, nullptr);
    return topo;
}

// A plane face bounded by one whole circle or ellipse: nothing in it can cross or
// fail to close, so the full check of such a face, a sketch's round hole or pin, is
// spared.
bool soundByConstruction(const TopoDS_Face& face) {
    TopoDS_Iterator wires(face);
    if (!wires.More()) return false;
    const TopoDS_Shape wire = wires.Value();
    wires.Next();
    if (wires.More()) return false;
    TopoDS_Iterator edges(wire);
    if (!edges.More() || edges.Value().ShapeType() != TopAbs_EDGE) return false;
    const TopoDS_Edge edge = TopoDS::Edge(edges.Value());
    edges.Next();
    if (edges.More()) return false;
    if (BRepAdaptor_Surface(face, Standard_False).GetType() != GeomAbs_Plane) return false;
    double first = 0, last = 0;
    if (BRep_Tool::Curve(edge, first, last).IsNull() || BRep_Tool::CurveOnSurface(edge, face, first, last).IsNull())
        return false;
    const BRepAdaptor_Curve curve(edge);
    const GeomAbs_CurveType type = curve.GetType();
    if (type != GeomAbs_Circle && type != GeomAbs_Ellipse) return false;
    // The whole conic, closed at one vertex.
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(edge, v0, v1);
    return !v0.IsNull() && v0.IsSame(v1) && std::abs(curve.LastParameter() - curve.FirstParameter() - 2 * std::numbers::pi) < 1e-9;
}

double enclosedArea(const TopoDS_Wire& wire) {
    BRepBuilderAPI_MakeFace face(wire, true);
    if (!face.IsDone()) return 0;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face.Face(), props);
    return std::abs(props.Mass());
}

}  // namespace

int PK_EDGE_make_faces_from_wire(int n, const int* edges, const bool* senses, const int*, int* faces) {
    return fenced("PK_EDGE_make_faces_from_wire", [&] {
        if (n <= 0 || !edges || !faces) fail(pkx::err::bad_argument, "edges", 2);
        for (int i = 0; i < n; ++i) faces[i] = 0;
        auto first = Session::get().resolve(edges[0]);
        const Resolved& e0 = requireKind(first, Kind::edge, "edges", 2, edges[0]);
        const RecordPtr body = e0.top;
        if (body->bodyType != PK_BODY_type_wire_c) fail(pkx::err::wrong_class, "edges", 2, edges[0]);
        // The face is built and healed on a copy of the wire: the wire body's own edges
        // stay as the marks that hold it have them. The copy's edges and vertices
        // answer to the same tags.
        BRepBuilderAPI_Copy copier(body->topo->shape, Standard_True, Standard_False);
        BodyTopology copied;
        copied.edgeTags = body->topo->edgeTags;
        copied.vertexTags = body->topo->vertexTags;
        for (int i = 1; i <= body->topo->edges.Extent(); ++i)
            copied.edges.Add(copier.ModifiedShape(body->topo->edges(i)));
        for (int i = 1; i <= body->topo->vertices.Extent(); ++i)
            copied.vertices.Add(copier.ModifiedShape(body->topo->vertices(i)));
        // The loops come from how the edges connect: the shared-loop entries only
        // chain each edge to the one before it.
        Handle(TopTools_HSequenceOfShape) pieces = new TopTools_HSequenceOfShape();
        for (int i = 0; i < n; ++i) {
            auto r = Session::get().resolve(edges[i]);
            const Resolved& e = requireKind(r, Kind::edge, "edges", 2, edges[i]);
            if (e.top != body) fail(pkx::err::bad_argument, "edges", 2, edges[i]);
            if (senses && !senses[i]) fail(pkx::err::unsupported, "senses", 3);
            pieces->Append(copied.edges(body->topo->edges.FindIndex(edgeShape(e))));
        }
        Handle(TopTools_HSequenceOfShape) connected;
        ShapeAnalysis_FreeBounds::ConnectEdgesToWires(pieces, 1e-5, true, connected);
        std::vector<TopoDS_Wire> wires;
        for (int i = 1; i <= connected->Length(); ++i) {
            const TopoDS_Wire wire = TopoDS::Wire(connected->Value(i));
            if (!wire.Closed() && !BRep_Tool::IsClosed(wire)) fail(pkx::err::modelling_failure, "edges", 2);
            wires.push_back(wire);
        }
        if (wires.empty()) fail(pkx::err::modelling_failure, "edges", 2);
        // The loop enclosing the most is the boundary; a single loop is it without measuring.
        size_t outer = 0;
        double largest = -1;
        for (size_t i = 0; i < wires.size() && wires.size() > 1; ++i)
            if (double a = enclosedArea(wires[i]); a > largest) {
                largest = a;
                outer = i;
            }
        BRepBuilderAPI_MakeFace maker(wires[outer], true);
        if (!maker.IsDone()) fail(pkx::err::modelling_failure, "edges", 2);
        for (size_t i = 0; i < wires.size(); ++i)
            if (i != outer) maker.Add(wires[i]);
        // Stored before the healing and the check, which would otherwise project each of
        // them many times; again after, for edges the healing made.
        storePlaneCurves(maker.Face());
        ShapeFix_Face orient(maker.Face());
        orient.FixOrientation();
        auto shellOf = [](const TopoDS_Face& face) {
            TopoDS_Shell shell;
            BRep_Builder builder;
            builder.MakeShell(shell);
            builder.Add(shell, face);
            return shell;
        };
        TopoDS_Shell shell = shellOf(orient.Face());
        // Healed only when the check finds a fault: on a sound face the healing
        // changes nothing and costs as much as building the face.
        if (!soundByConstruction(orient.Face()) && !BRepCheck_Analyzer(shell).IsValid()) {
            ShapeFix_Face fix(maker.Face());
            fix.FixOrientation();
            fix.Perform();
            storePlaneCurves(fix.Face());
            shell = shellOf(fix.Face());
            if (!BRepCheck_Analyzer(shell).IsValid()) fail(pkx::err::check_failure, "edges", 2);
        }
        auto record = std::make_shared<Record>(*body);
        auto topo = keepTags(shell, copied, body->tag);
        topo->checkedValid = true;
        record->topo = topo;
        record->bodyType = PK_BODY_type_sheet_c;
        faces[0] = record->topo->faceTags.front();
        Edit edit;
        edit.put(record);
        edit.commit();
    });
}

int PK_FACE_attach_surf_fitting(int face, bool, int* check_result) {
    return fenced("PK_FACE_attach_surf_fitting", [&] {
        auto r = Session::get().resolve(face);
        requireKind(r, Kind::face, "face", 1, face);
        // A face of a sheet checked whole as it was made needs no second look.
        const bool valid = r->top->topo->checkedValid || BRepCheck_Analyzer(faceShape(*r)).IsValid();
        if (check_result) *check_result = valid ? 18100 : 18103;
    });
}
