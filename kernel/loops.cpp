// The loop and fin model: loops of a face (outer first), fins in loop order as
// the face is used in its body, edges and vertices of faces, ring edges without
// vertices.
#include "kernel/attached.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"

#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

using namespace mk;

namespace {

// The wires of a face, the outer one first, as explored from the face.
std::vector<TopoDS_Wire> wiresOf(const TopoDS_Face& face) {
    std::vector<TopoDS_Wire> wires;
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    for (TopExp_Explorer ex(face, TopAbs_WIRE); ex.More(); ex.Next()) wires.push_back(TopoDS::Wire(ex.Current()));
    // Moves the outer wire to the front and leaves the others in the order they were explored.
    // PK_LOOP_ask_type relies on front() being the outer wire. IsSame ignores orientation, so the
    // match holds however the wire is turned in the face.
    std::stable_partition(wires.begin(), wires.end(), [&](const TopoDS_Wire& w) { return w.IsSame(outer); });
    return wires;
}

// The edge uses of a wire in loop order, with their orientation in the face.
std::vector<TopoDS_Edge> finsOf(const TopoDS_Wire& wire, const TopoDS_Face& face) {
    std::vector<TopoDS_Edge> fins;
    for (BRepTools_WireExplorer ex(wire, face); ex.More(); ex.Next()) fins.push_back(ex.Current());
    // The wire explorer goes from edge to edge by connection and can stop early, so its result is
    // checked against a plain count of the edges stored in the wire.
    size_t inWire = 0;
    // The two true flags compose the wire's orientation and location into each edge, so the
    // stored-order list below gives edges placed and oriented as seen from the wire.
    for (TopoDS_Iterator it(wire, true, true); it.More(); it.Next()) ++inWire;
    if (fins.size() != inWire) {
        // Wires the explorer cannot walk (internal edges): stored order.
        fins.clear();
        for (TopoDS_Iterator it(wire, true, true); it.More(); it.Next()) fins.push_back(TopoDS::Edge(it.Value()));
    }
    return fins;
}

}  // namespace

namespace mk {

// Indexed as the body's maps (1-based; entry 0 unused). A topology's shape never
// changes once made, so what is found once stays true.
struct FaceUses {
    std::vector<TopoDS_Face> faces;                              // as used in the body
    std::vector<int> faceOfWire;                                 // 0 for a wire in no face
    std::vector<TopoDS_Wire> wireInFace;                         // as explored from that face
    // An empty optional means not asked yet, which keeps it apart from a face that was asked and
    // has no wires.
    std::vector<std::optional<std::vector<TopoDS_Wire>>> wires;  // per face, outer first; made when asked
    // A stored entry holding an empty optional means the wire was looked for and is not in that
    // face, so a failed search is not repeated either.
    std::map<std::pair<int, int>, std::optional<std::vector<TopoDS_Edge>>> fins;  // (face, wire); made when asked
};

}  // namespace mk

namespace {

// Builds the table on the first call and hangs it on the topology; later calls return the same
// object. The wires and fins members are left empty here and filled by wiresOfFace and finsOfLoop.
FaceUses& usesOf(const BodyTopology& topo) {
    if (topo.faceUses) return *topo.faceUses;
    auto uses = std::make_shared<FaceUses>();
    // One extra slot lets the 1-based map indices be used directly, without subtracting one.
    uses->faces.resize(size_t(topo.faces.Extent()) + 1);
    uses->wires.resize(size_t(topo.faces.Extent()) + 1);
    uses->faceOfWire.assign(size_t(topo.loops.Extent()) + 1, 0);
    uses->wireInFace.resize(size_t(topo.loops.Extent()) + 1);
    // The first use of each face and of each wire in one walk, as the questions used to find them.
    for (TopExp_Explorer ex(topo.shape, TopAbs_FACE); ex.More(); ex.Next()) {
        const int f = topo.faces.FindIndex(ex.Current());
        // A face met again keeps its first orientation, and its wires are not walked a second
        // time.
        if (f <= 0 || !uses->faces[size_t(f)].IsNull()) continue;
        const TopoDS_Face face = TopoDS::Face(ex.Current());
        uses->faces[size_t(f)] = face;
        for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next()) {
            const int i = topo.loops.FindIndex(w.Current());
            // A wire shared by several faces belongs to the first face that reaches it; loopOf
            // reports that face.
            if (i <= 0 || uses->faceOfWire[size_t(i)] != 0) continue;
            uses->faceOfWire[size_t(i)] = f;
            uses->wireInFace[size_t(i)] = TopoDS::Wire(w.Current());
        }
    }
    // Faces the walk did not reach take the shape held in the map, so no entry from 1 to Extent
    // stays null.
    for (int f = 1; f <= topo.faces.Extent(); ++f)
        if (uses->faces[size_t(f)].IsNull()) uses->faces[size_t(f)] = TopoDS::Face(topo.faces(f));
    // Attached only when complete: an exception during the walk leaves the topology without a
    // half-filled table, and the next call starts again.
    topo.faceUses = uses;
    return *uses;
}

// The face as it is used in the body: orientations composed from the body down.
const TopoDS_Face& faceInBody(const BodyTopology& topo, int faceIndex) {
    return usesOf(topo).faces.at(size_t(faceIndex));
}

const std::vector<TopoDS_Wire>& wiresOfFace(const BodyTopology& topo, int faceIndex) {
    // The vector was sized when the table was built and is not resized afterwards, so this
    // reference stays good across the call that fills it.
    auto& wires = usesOf(topo).wires.at(size_t(faceIndex));
    if (!wires) wires = wiresOf(faceInBody(topo, faceIndex));
    return *wires;
}

// The fins of a wire of a face in loop order; none when the wire is not in the face.
const std::optional<std::vector<TopoDS_Edge>>& finsOfLoop(const BodyTopology& topo, int faceIndex, int wireIndex) {
    FaceUses& uses = usesOf(topo);
    auto found = uses.fins.find({faceIndex, wireIndex});
    if (found != uses.fins.end()) return found->second;
    std::optional<std::vector<TopoDS_Edge>> fins;
    // The wire is taken from the face's own list and not from topo.loops, because only the former
    // carries the orientation it has in this face, and finsOf passes that on to the edges.
    for (const TopoDS_Wire& w : wiresOfFace(topo, faceIndex))
        if (w.IsSame(topo.loops(wireIndex))) {
            fins = finsOf(w, faceInBody(topo, faceIndex));
            break;
        }
    // Inserting into a std::map does not move existing elements, so callers may hold the returned
    // reference while fins of other loops are added.
    return uses.fins.emplace(std::make_pair(faceIndex, wireIndex), std::move(fins)).first->second;
}

// A loop together with the face that owns it. Both shapes are oriented as used in the body, the
// indices are 1-based, and body is a plain pointer that does not keep the record alive.
struct LoopRef {
    const Record* body;
    int faceIndex;
    TopoDS_Face face;
    TopoDS_Wire wire;
    int wireIndex;
};

LoopRef loopOf(const Resolved& loop) {
    const BodyTopology& topo = *loop.top->topo;
    const int wireIndex = topo.byTag.at(loop.tag).index;
    const FaceUses& uses = usesOf(topo);
    // Index 0 marks a wire that no face uses. Such a loop has no owning face to answer for, so it
    // is refused.
    const int faceIndex = uses.faceOfWire.at(size_t(wireIndex));
    if (faceIndex <= 0) fail(pkx::err::wrong_class, "loop", 1, loop.tag);
    return LoopRef{loop.top.get(), faceIndex, uses.faces[size_t(faceIndex)], uses.wireInFace[size_t(wireIndex)],
                   wireIndex};
}

// Fins get their tags only when first asked for. The key is face, wire and position in
// finsOfLoop's list; the same key gives the same tag again. finTags and finOfTag are inverses of
// each other and must be written together.
int finTag(const Record& body, int faceIndex, int wireIndex, int position) {
    const BodyTopology& topo = *body.topo;
    const auto key = std::make_tuple(faceIndex, wireIndex, position);
    auto it = topo.finTags.find(key);
    if (it != topo.finTags.end()) return it->second;
    const int tag = Session::get().newTag(Kind::fin, body.tag);
    topo.finTags[key] = tag;
    topo.finOfTag[tag] = key;
    return tag;
}

struct FinRef {
    TopoDS_Edge use;  // oriented as the fin runs
    int edgeIndex;
    const Record* body;
};

// The way back from finTag: the tag gives the key, the key gives the loop's list, and the position
// picks the edge. This holds only while finsOfLoop returns the same order for the same loop.
FinRef finOf(const Resolved& fin) {
    const BodyTopology& topo = *fin.top->topo;
    const auto [faceIndex, wireIndex, position] = topo.finOfTag.at(fin.tag);
    const auto& fins = finsOfLoop(topo, faceIndex, wireIndex);
    if (!fins) fail(pkx::err::wrong_class, "fin", 1, fin.tag);
    const TopoDS_Edge& use = fins->at(size_t(position));
    // The map lookup ignores orientation, so both fins of an edge, forward and reversed, find the
    // same edge index.
    return FinRef{use, topo.edges.FindIndex(use), fin.top.get()};
}

// A vertex whose only use is both ends of one closed edge. Seams of periodic
// faces do not count as uses: a cylinder's circles have no vertex either.
bool isRingVertex(const BodyTopology& topo, const TopoDS_Vertex& vertex) {
    TopTools_IndexedDataMapOfShapeListOfShape ancestors;
    // The unique variant lists an edge once however many faces share it. With repeated ancestors,
    // a circle between two faces would count as two uses and its vertex would no longer pass as a
    // ring vertex.
    TopExp::MapShapesAndUniqueAncestors(topo.shape, TopAbs_VERTEX, TopAbs_EDGE, ancestors);
    const int i = ancestors.FindIndex(vertex);
    if (i == 0) return false;
    TopoDS_Edge ring;
    int uses = 0;
    for (const TopoDS_Shape& e : ancestors(i)) {
        const TopoDS_Edge& edge = TopoDS::Edge(e);
        // Degenerated edges, such as the one at a sphere's pole, have no length and do not count
        // as uses.
        if (BRep_Tool::Degenerated(edge)) continue;
        bool seam = false;
        // An edge is a seam if it is closed on at least one face of the body, so the faces are
        // searched until one says so.
        for (int f = 1; f <= topo.faces.Extent() && !seam; ++f) seam = BRep_Tool::IsClosed(edge, TopoDS::Face(topo.faces(f)));
        if (seam) continue;
        ring = edge;
        ++uses;
    }
    // On a cylinder, a circle's vertex touches the circle and the seam; the seam is skipped, one
    // use remains, and both its ends are the same vertex, so the answer is true. A box corner has
    // three uses and fails here. A sphere's pole has none left and fails too.
    if (uses != 1) return false;
    TopoDS_Vertex first, last;
    TopExp::Vertices(ring, first, last);
    return first.IsSame(last);
}

}  // namespace

int PK_FACE_ask_loops(int face, int* n, int** loops) {
    return fenced("PK_FACE_ask_loops", [&] {
        Resolved r = requireSub(face, Kind::face, "face");
        const BodyTopology& topo = *r.top->topo;
        std::vector<int> tags;
        // Tags are stored from 0 while the shape maps count from 1, hence the minus one here and
        // in the other lookups.
        for (const TopoDS_Wire& w : wiresOfFace(topo, topo.byTag.at(face).index))
            tags.push_back(topo.loopTags[size_t(topo.loops.FindIndex(w) - 1)]);
        outTags(tags, n, loops, 2);
    });
}

int PK_FACE_ask_edges(int face, int* n, int** edges) {
    return fenced("PK_FACE_ask_edges", [&] {
        Resolved r = requireSub(face, Kind::face, "face");
        const BodyTopology& topo = *r.top->topo;
        const int f = topo.byTag.at(face).index;
        std::vector<int> tags;
        // Edges come in the order they are first met, outer loop first. The fins can be
        // dereferenced unchecked because each wire comes from this face's own list.
        for (const TopoDS_Wire& w : wiresOfFace(topo, f))
            for (const TopoDS_Edge& e : *finsOfLoop(topo, f, topo.loops.FindIndex(w))) {
                if (BRep_Tool::Degenerated(e)) continue;
                const int tag = topo.edgeTags[size_t(topo.edges.FindIndex(e) - 1)];
                // A seam runs twice through its loop but is one edge of the face. A cylinder's
                // side with circle, seam, circle, seam gives three edges here, while
                // PK_LOOP_ask_edges gives four.
                if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
            }
        outTags(tags, n, edges, 2);
    });
}

int PK_FACE_ask_vertices(int face, int* n, int** vertices) {
    return fenced("PK_FACE_ask_vertices", [&] {
        Resolved r = requireSub(face, Kind::face, "face");
        const BodyTopology& topo = *r.top->topo;
        TopTools_IndexedMapOfShape found;
        // The map holds each vertex once, even where several edges of the face meet. Ring vertices
        // are then dropped, so a cylinder's side reports none.
        TopExp::MapShapes(faceShape(r), TopAbs_VERTEX, found);
        std::vector<int> tags;
        for (int i = 1; i <= found.Extent(); ++i)
            if (!isRingVertex(topo, TopoDS::Vertex(found(i))))
                tags.push_back(topo.vertexTags[size_t(topo.vertices.FindIndex(found(i)) - 1)]);
        outTags(tags, n, vertices, 2);
    });
}

int PK_LOOP_ask_type(int loop, int* loop_type) {
    return fenced("PK_LOOP_ask_type", [&] {
        if (!loop_type) fail(pkx::err::bad_argument, "loop_type", 2);
        const LoopRef l = loopOf(requireSub(loop, Kind::loop, "loop"));
        // The tests below go from strongest to weakest: all edges internal, then a seam, then
        // being the first wire, then the rest. A cylinder's side loop is therefore winding,
        // although it is also the face's first wire. A wire without edges leaves allInternal true.
        bool allInternal = true, seam = false;
        for (TopoDS_Iterator it(l.wire); it.More(); it.Next()) {
            allInternal = allInternal && it.Value().Orientation() == TopAbs_INTERNAL;
            seam = seam || BRep_Tool::IsClosed(TopoDS::Edge(it.Value()), l.face);
        }
        if (allInternal) *loop_type = pkx::token::loop_wire;
        else if (seam) *loop_type = pkx::token::loop_winding;
        else if (l.wire.IsSame(wiresOfFace(*l.body->topo, l.faceIndex).front())) *loop_type = pkx::token::loop_outer;
        else *loop_type = pkx::token::loop_inner;
    });
}

int PK_LOOP_ask_face(int loop, int* face) {
    return fenced("PK_LOOP_ask_face", [&] {
        if (!face) fail(pkx::err::bad_argument, "face", 2);
        const LoopRef l = loopOf(requireSub(loop, Kind::loop, "loop"));
        *face = l.body->topo->faceTags[size_t(l.faceIndex - 1)];
    });
}

int PK_LOOP_ask_edges(int loop, int* n, int** edges) {
    return fenced("PK_LOOP_ask_edges", [&] {
        const LoopRef l = loopOf(requireSub(loop, Kind::loop, "loop"));
        const BodyTopology& topo = *l.body->topo;
        std::vector<int> tags;
        // Repeats are kept on purpose of the loop order: an edge used twice by the loop appears
        // twice, once per fin.
        for (const TopoDS_Edge& e : *finsOfLoop(*l.body->topo, l.faceIndex, l.wireIndex))
            if (!BRep_Tool::Degenerated(e)) tags.push_back(topo.edgeTags[size_t(topo.edges.FindIndex(e) - 1)]);
        outTags(tags, n, edges, 2);
    });
}

int PK_LOOP_ask_fins(int loop, int* n, int** fins) {
    return fenced("PK_LOOP_ask_fins", [&] {
        const LoopRef l = loopOf(requireSub(loop, Kind::loop, "loop"));
        std::vector<int> tags;
        const auto& uses = *finsOfLoop(*l.body->topo, l.faceIndex, l.wireIndex);
        // The position counts degenerated edges although they get no tag, because finOf uses it to
        // index the full list. With a degenerated edge at position 1 of 4, the fins returned have
        // positions 0, 2 and 3.
        for (size_t i = 0; i < uses.size(); ++i)
            if (!BRep_Tool::Degenerated(uses[i])) tags.push_back(finTag(*l.body, l.faceIndex, l.wireIndex, int(i)));
        outTags(tags, n, fins, 2);
    });
}

int PK_FIN_ask_edge(int fin, int* edge) {
    return fenced("PK_FIN_ask_edge", [&] {
        if (!edge) fail(pkx::err::bad_argument, "edge", 2);
        const FinRef f = finOf(requireSub(fin, Kind::fin, "fin"));
        *edge = f.body->topo->edgeTags[size_t(f.edgeIndex - 1)];
    });
}

int PK_FIN_ask_type(int fin, int* fin_type) {
    return fenced("PK_FIN_ask_type", [&] {
        if (!fin_type) fail(pkx::err::bad_argument, "fin_type", 2);
        const FinRef f = finOf(requireSub(fin, Kind::fin, "fin"));
        // Internal and external edges do not bound the face on one side, so their fins are wire
        // fins.
        const TopAbs_Orientation o = f.use.Orientation();
        *fin_type = o == TopAbs_INTERNAL || o == TopAbs_EXTERNAL ? pkx::token::fin_wire : pkx::token::fin_ordinary;
    });
}

int PK_FIN_is_positive(int fin, bool* is_positive) {
    return fenced("PK_FIN_is_positive", [&] {
        if (!is_positive) fail(pkx::err::bad_argument, "is_positive", 2);
        // Only a reversed use is negative; internal and external uses answer true.
        const FinRef f = finOf(requireSub(fin, Kind::fin, "fin"));
        *is_positive = f.use.Orientation() != TopAbs_REVERSED;
    });
}

int PK_EDGE_ask_first_fin(int edge, int* fin) {
    return fenced("PK_EDGE_ask_first_fin", [&] {
        if (!fin) fail(pkx::err::bad_argument, "fin", 2);
        Resolved r = requireSub(edge, Kind::edge, "edge");
        const BodyTopology& topo = *r.top->topo;
        const TopoDS_Edge e = edgeShape(r);
        *fin = 0;
        // Searches faces in map order, loops outer first, then positions, so repeated calls give
        // the same fin. Zero remains when no face uses the edge.
        for (int f = 1; f <= topo.faces.Extent() && *fin == 0; ++f) {
            for (const TopoDS_Wire& w : wiresOfFace(topo, f)) {
                const auto& uses = *finsOfLoop(topo, f, topo.loops.FindIndex(w));
                for (size_t i = 0; i < uses.size(); ++i)
                    if (uses[i].IsSame(e)) {
                        *fin = finTag(*r.top, f, topo.loops.FindIndex(w), int(i));
                        break;
                    }
                // The break above leaves only the position loop; this one leaves the wires, and
                // the outer loop's condition stops the faces.
                if (*fin) break;
            }
        }
    });
}

int PK_EDGE_ask_vertices(int edge, int vertices[2]) {
    return fenced("PK_EDGE_ask_vertices", [&] {
        if (!vertices) fail(pkx::err::bad_argument, "vertices", 2);
        Resolved r = requireSub(edge, Kind::edge, "edge");
        const BodyTopology& topo = *r.top->topo;
        TopoDS_Vertex first, last;
        // Forced forward, so the first vertex is the start of the edge's own direction, whatever
        // orientation the stored shape has.
        TopExp::Vertices(TopoDS::Edge(edgeShape(r).Oriented(TopAbs_FORWARD)), first, last, true);
        // Both entries stay 0 for an edge that lacks an end vertex and for a ring edge.
        vertices[0] = vertices[1] = 0;
        if (first.IsNull() || last.IsNull()) return;
        // A closed edge whose vertex also serves another edge is not a ring, and gets the same tag
        // in both entries.
        if (first.IsSame(last) && isRingVertex(topo, first)) return;
        vertices[0] = topo.vertexTags[size_t(topo.vertices.FindIndex(first) - 1)];
        vertices[1] = topo.vertexTags[size_t(topo.vertices.FindIndex(last) - 1)];
    });
}

int PK_EDGE_ask_curve(int edge, int* curve) {
    return fenced("PK_EDGE_ask_curve", [&] {
        if (!curve) fail(pkx::err::bad_argument, "curve", 2);
        Resolved r = requireSub(edge, Kind::edge, "edge");
        // A degenerated edge has no curve in space, so it answers 0 instead of asking for a curve
        // tag.
        const TopoDS_Edge e = edgeShape(r);
        *curve = BRep_Tool::Degenerated(e) ? 0 : curveTagOfEdge(*r.top, r.top->topo->byTag.at(edge).index);
    });
}
