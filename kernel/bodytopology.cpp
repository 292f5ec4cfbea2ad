// Body records: tagging a shape's faces, edges and vertices and finding them again.
#include "kernel/bodytopology.h"

#include "kernel/call.h"
#include "kernel/classes.h"

#include <NCollection_IncAllocator.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <utility>

namespace mk {

const std::vector<int>& BodyTopology::tagsOf(Kind kind) const {
    switch (kind) {
    case Kind::face: return faceTags;
    case Kind::edge: return edgeTags;
    case Kind::loop: return loopTags;
    default: return vertexTags;
    }
}

const TopTools_IndexedMapOfShape& BodyTopology::mapOf(Kind kind) const {
    switch (kind) {
    case Kind::face: return faces;
    case Kind::edge: return edges;
    case Kind::loop: return loops;
    default: return vertices;
    }
}

std::vector<int>& BodyTopology::tagsOf(Kind kind) {
    return const_cast<std::vector<int>&>(std::as_const(*this).tagsOf(kind));
}

TopTools_IndexedMapOfShape& BodyTopology::mapOf(Kind kind) {
    return const_cast<TopTools_IndexedMapOfShape&>(std::as_const(*this).mapOf(kind));
}

namespace {

TopTools_IndexedMapOfShape* mapOfType(BodyTopology& topo, TopAbs_ShapeEnum type) {
    switch (type) {
    case TopAbs_FACE: return &topo.faces;
    case TopAbs_WIRE: return &topo.loops;
    case TopAbs_EDGE: return &topo.edges;
    case TopAbs_VERTEX: return &topo.vertices;
    default: return nullptr;
    }
}

}  // namespace

// One walk fills the four maps in the order TopExp::MapShapes gives each kind. A face,
// loop or edge met again already has all its sub-shapes in the maps, so the walk does
// not go down it twice: four walks that each met every edge twice and every vertex at
// each of its edges were a tenth of receiving a body.
void mapSubShapes(const TopoDS_Shape& shape, BodyTopology& topo) {
    if (TopTools_IndexedMapOfShape* map = mapOfType(topo, shape.ShapeType())) {
        const int before = map->Extent();
        if (map->Add(shape) <= before) return;
    }
    for (TopoDS_Iterator it(shape); it.More(); it.Next()) mapSubShapes(it.Value(), topo);
}

std::shared_ptr<BodyTopology> makeTopology(const TopoDS_Shape& shape, int bodyTag) {
    auto topo = std::make_shared<BodyTopology>();
    topo->shape = shape;
    // The maps' nodes come from one growing pool that goes with the topology: a node
    // apiece from the heap, and back at the end, cost as much as the walk. Small
    // pieces of pool, so a body of a few faces keeps little more than its nodes.
    const Handle(NCollection_BaseAllocator) nodes = new NCollection_IncAllocator(4096);
    for (TopTools_IndexedMapOfShape* map : {&topo->faces, &topo->edges, &topo->vertices, &topo->loops}) map->Clear(nodes);
    if (!shape.IsNull()) mapSubShapes(shape, *topo);
    const size_t subShapes =
        size_t(topo->faces.Extent() + topo->edges.Extent() + topo->vertices.Extent() + topo->loops.Extent());
    topo->byTag.reserve(subShapes);
    Session& s = Session::get();
    s.reserveTags(subShapes);
    auto tagAll = [&](Kind kind, const TopTools_IndexedMapOfShape& map, std::vector<int>& tags) {
        tags.reserve(size_t(map.Extent()));
        for (int i = 1; i <= map.Extent(); ++i) {
            int tag = s.newTag(kind, bodyTag);
            tags.push_back(tag);
            topo->byTag.emplace(tag, SubRef{kind, i});
        }
    };
    tagAll(Kind::face, topo->faces, topo->faceTags);
    tagAll(Kind::edge, topo->edges, topo->edgeTags);
    tagAll(Kind::vertex, topo->vertices, topo->vertexTags);
    tagAll(Kind::loop, topo->loops, topo->loopTags);
    return topo;
}

std::shared_ptr<Record> makeBody(const TopoDS_Shape& shape, bool facet) {
    auto record = std::make_shared<Record>();
    record->kind = Kind::body;
    record->tag = Session::get().newTag(Kind::body, 0);
    record->topo = makeTopology(shape, record->tag);
    record->bodyType = bodyTypeOf(shape);
    record->facet = facet;
    return record;
}

const Resolved& requireKind(const std::optional<Resolved>& r, Kind kind, const char* argument, int number, int tag) {
    if (!r) fail(pkx::err::not_a_tag, argument, number, tag);
    if (r->info.kind != kind) fail(pkx::err::wrong_class, argument, number, tag);
    return *r;
}

Resolved requireBody(int tag, const char* argument, int number) {
    auto r = Session::get().resolve(tag);
    return requireKind(r, Kind::body, argument, number, tag);
}

Resolved requireSub(int tag, Kind kind, const char* argument) {
    auto r = Session::get().resolve(tag);
    return requireKind(r, kind, argument, 1, tag);
}

void outTags(const std::vector<int>& tags, int* n, int** out, int number) {
    if (!n || !out) fail(pkx::err::bad_argument, "out", number);
    *out = Session::get().copyOut(tags);
    *n = int(tags.size());
}

TopoDS_Face faceShape(const Resolved& face) {
    const BodyTopology& topo = *face.top->topo;
    return TopoDS::Face(topo.faces(topo.byTag.at(face.tag).index));
}

TopoDS_Edge edgeShape(const Resolved& edge) {
    const BodyTopology& topo = *edge.top->topo;
    return TopoDS::Edge(topo.edges(topo.byTag.at(edge.tag).index));
}

}  // namespace mk
