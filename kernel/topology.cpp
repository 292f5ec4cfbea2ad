// Questions about bodies, faces and edges.
#include "kernel/attached.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/units.h"

#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

using namespace mk;

namespace {

// Tag of a face's attached surface, made on first request.
int attachedSurface(const Record& body, int faceIndex) {
    // The topology is const here, yet its surface maps are filled as surfaces are asked for,
    // without an Edit.
    const BodyTopology& topo = *body.topo;
    auto it = topo.surfaceOfFace.find(faceIndex);
    // A second request finds the first tag again, so a face keeps one surface tag however often it
    // is asked.
    if (it != topo.surfaceOfFace.end()) return it->second;
    int tag = Session::get().newTag(Kind::surface, body.tag);
    // Both maps are filled together: one leads from face index to surface tag, the other back. An
    // entry in only one of them would break the way back from a tag handed out.
    topo.surfaceOfFace[faceIndex] = tag;
    topo.faceOfSurface[tag] = faceIndex;
    return tag;
}

}  // namespace

int PK_BODY_ask_faces(int body, int* n, int** faces) {
    return fenced("PK_BODY_ask_faces", [&] { outTags(requireBody(body, "body", 1).top->topo->faceTags, n, faces, 2); });
}

// Degenerated edges, such as the one at a cone's apex, are left out: they have no curve in space.
// The list can therefore be shorter than the topology's edge map.
int PK_BODY_ask_edges(int body, int* n, int** edges) {
    return fenced("PK_BODY_ask_edges", [&] {
        const BodyTopology& topo = *requireBody(body, "body", 1).top->topo;
        std::vector<int> tags;
        // OCCT's indexed maps count from 1 and the tag vectors from 0, so edge i has its tag at i
        // - 1. If the second of three edges is degenerated, the tags at 0 and 2 are returned.
        for (int i = 1; i <= topo.edges.Extent(); ++i)
            if (!BRep_Tool::Degenerated(TopoDS::Edge(topo.edges(i)))) tags.push_back(topo.edgeTags[i - 1]);
        outTags(tags, n, edges, 2);
    });
}

int PK_BODY_ask_loops(int body, int* n, int** loops) {
    return fenced("PK_BODY_ask_loops", [&] { outTags(requireBody(body, "body", 1).top->topo->loopTags, n, loops, 2); });
}

// Gives the first entry of the list that PK_BODY_ask_faces returns, or 0 for a body without faces.
int PK_BODY_ask_first_face(int body, int* face) {
    return fenced("PK_BODY_ask_first_face", [&] {
        if (!face) fail(pkx::err::bad_argument, "face", 2);
        const auto& tags = requireBody(body, "body", 1).top->topo->faceTags;
        *face = tags.empty() ? 0 : tags.front();
    });
}

int PK_BODY_ask_type(int body, int* body_type) {
    return fenced("PK_BODY_ask_type", [&] {
        if (!body_type) fail(pkx::err::bad_argument, "body_type", 2);
        *body_type = requireBody(body, "body", 1).top->bodyType;
    });
}

int PK_BODY_is_disjoint(int body, bool* is_disjoint, int* n_components) {
    return fenced("PK_BODY_is_disjoint", [&] {
        if (!is_disjoint) fail(pkx::err::bad_argument, "is_disjoint", 2);
        const TopoDS_Shape& shape = requireBody(body, "body", 1).top->topo->shape;
        // The shape enumeration runs from compound through compsolid and solid to shell and
        // smaller pieces, so the comparison picks out shapes that can hold solids. Those are
        // counted by solids, the others by shells. A compound of two solids counts 2 and is
        // disjoint; a lone solid is found by the explorer itself and counts 1.
        TopAbs_ShapeEnum piece = shape.ShapeType() <= TopAbs_SOLID ? TopAbs_SOLID : TopAbs_SHELL;
        int count = 0;
        for (TopExp_Explorer ex(shape, piece); ex.More(); ex.Next()) ++count;
        *is_disjoint = count > 1;
        // The count is optional; is_disjoint is not.
        if (n_components) *n_components = count;
    });
}

int PK_FACE_ask_body(int face, int* body) {
    return fenced("PK_FACE_ask_body", [&] {
        if (!body) fail(pkx::err::bad_argument, "body", 2);
        *body = requireSub(face, Kind::face, "face").top->tag;
    });
}

int PK_FACE_ask_surf(int face, int* surf) {
    return fenced("PK_FACE_ask_surf", [&] {
        if (!surf) fail(pkx::err::bad_argument, "surf", 2);
        // The surface is looked up by the face's index in the body's topology, not by its tag.
        Resolved r = requireSub(face, Kind::face, "face");
        *surf = attachedSurface(*r.top, r.top->topo->byTag.at(face).index);
    });
}

int PK_FACE_find_uvbox(int face, double uvbox[4]) {
    return fenced("PK_FACE_find_uvbox", [&] {
        if (!uvbox) fail(pkx::err::bad_argument, "uvbox", 2);
        double u0, u1, v0, v1;
        const TopoDS_Face f = faceShape(requireSub(face, Kind::face, "face"));
        // The bounds come from the face's edges in parameter space. A face without edges, like
        // that of PKX_BODY_create_sphere, gets the natural bounds of its surface.
        BRepTools::UVBounds(f, u0, u1, v0, v1);
        // Length parameters cross the unit boundary; angles do not.
        const ParameterScale scale = parameterScale(BRep_Tool::Surface(f));
        // The result holds both u limits, then both v limits. On a cylinder u is an angle and
        // keeps its value while v is a length and is divided: with a scale of 1000, v = 50 becomes
        // 0.05.
        uvbox[0] = u0 / scale.u;
        uvbox[1] = u1 / scale.u;
        uvbox[2] = v0 / scale.v;
        uvbox[3] = v1 / scale.v;
    });
}

int PK_EDGE_ask_body(int edge, int* body) {
    return fenced("PK_EDGE_ask_body", [&] {
        if (!body) fail(pkx::err::bad_argument, "body", 2);
        *body = requireSub(edge, Kind::edge, "edge").top->tag;
    });
}

int PK_VERTEX_ask_body(int vertex, int* body) {
    return fenced("PK_VERTEX_ask_body", [&] {
        if (!body) fail(pkx::err::bad_argument, "body", 2);
        *body = requireSub(vertex, Kind::vertex, "vertex").top->tag;
    });
}

// Lists the edges that meet at the vertex, each with a flag that is true where the edge starts
// there. The senses array is optional.
int PK_VERTEX_ask_oriented_edges(int vertex, int* n, int** edges, bool** senses) {
    return fenced("PK_VERTEX_ask_oriented_edges", [&] {
        if (!n || !edges) fail(pkx::err::bad_argument, "edges", 3);
        Resolved r = requireSub(vertex, Kind::vertex, "vertex");
        const BodyTopology& topo = *r.top->topo;
        const TopoDS_Shape& v = topo.vertices(topo.byTag.at(vertex).index);
        TopTools_IndexedDataMapOfShapeListOfShape ancestors;
        // The unique form matters: an edge shared by two faces is met once in each, so a box
        // corner would otherwise list six edges instead of three.
        TopExp::MapShapesAndUniqueAncestors(topo.shape, TopAbs_VERTEX, TopAbs_EDGE, ancestors);
        std::vector<int> tags;
        // Held as char because a vector of bool packs its flags into bits and has no array of
        // bytes to copy from.
        std::vector<char> starts;
        // FindIndex gives 0 for a vertex that has no edges, and the lists then stay empty.
        if (const int index = ancestors.FindIndex(v))
            for (const TopoDS_Shape& e : ancestors(index)) {
                const TopoDS_Edge& edge = TopoDS::Edge(e);
                if (BRep_Tool::Degenerated(edge)) continue;
                tags.push_back(topo.edgeTags[size_t(topo.edges.FindIndex(edge) - 1)]);
                // IsSame ignores orientation, in which the edge's end vertex may differ from the
                // one in the map.
                starts.push_back(TopExp::FirstVertex(edge, true).IsSame(v) ? 1 : 0);
            }
        // Both arrays are made before any output is written, so an exception on the second leaves
        // the caller's variables untouched.
        OutArrays arrays;
        int* edgeArray = arrays.add(tags);
        // A kernel array of flags: one byte each, as bool is here.
        static_assert(sizeof(bool) == sizeof(char));
        bool* senseArray = senses ? reinterpret_cast<bool*>(arrays.add(starts)) : nullptr;
        *n = int(tags.size());
        *edges = edgeArray;
        if (senses) *senses = senseArray;
        arrays.keep();
    });
}

int PK_EDGE_ask_faces(int edge, int* n, int** faces) {
    return fenced("PK_EDGE_ask_faces", [&] {
        Resolved r = requireSub(edge, Kind::edge, "edge");
        const BodyTopology& topo = *r.top->topo;
        TopTools_IndexedDataMapOfShapeListOfShape ancestors;
        // A seam edge lies twice in the same face; the unique form lists that face once. On a
        // cylinder the seam gives one face and a rim gives two.
        TopExp::MapShapesAndUniqueAncestors(topo.shape, TopAbs_EDGE, TopAbs_FACE, ancestors);
        std::vector<int> tags;
        for (const TopoDS_Shape& f : ancestors.FindFromKey(edgeShape(r))) tags.push_back(topo.faceTags[topo.faces.FindIndex(f) - 1]);
        outTags(tags, n, faces, 2);
    });
}

// Returns OCCT's tolerance of the edge, converted as a length on its way out.
int PK_EDGE_ask_precision(int edge, double* precision) {
    return fenced("PK_EDGE_ask_precision", [&] {
        if (!precision) fail(pkx::err::bad_argument, "precision", 2);
        *precision = units::lengthOut(BRep_Tool::Tolerance(edgeShape(requireSub(edge, Kind::edge, "edge"))));
    });
}

int PK_SURF_ask_part(int surf, int* part) {
    return fenced("PK_SURF_ask_part", [&] {
        if (!part) fail(pkx::err::bad_argument, "part", 2);
        // A surface that stands alone resolves to itself as its top, and the part is then 0.
        // Otherwise the top is the body it belongs to.
        Resolved r = requireSub(surf, Kind::surface, "surf");
        *part = r.top->tag == surf ? 0 : r.top->tag;
    });
}

// The tag must be that of a curve, but the answer is an empty list for each one.
int PK_CURVE_ask_edges(int curve, int* n, int** edges) {
    return fenced("PK_CURVE_ask_edges", [&] {
        requireSub(curve, Kind::curve, "curve");
        outTags({}, n, edges, 2);
    });
}

int PK_CURVE_ask_part(int curve, int* part) {
    return fenced("PK_CURVE_ask_part", [&] {
        if (!part) fail(pkx::err::bad_argument, "part", 2);
        Resolved r = requireSub(curve, Kind::curve, "curve");
        *part = r.top->tag == curve ? 0 : r.top->tag;
    });
}
