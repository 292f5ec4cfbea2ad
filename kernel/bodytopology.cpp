// Body records: tagging a shape's faces, edges and vertices and finding them again.
#include "kernel/bodytopology.h"

#include "kernel/call.h"
#include "kernel/classes.h"

#include <TopExp.hxx>
#include <TopoDS.hxx>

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

std::shared_ptr<BodyTopology> makeTopology(const TopoDS_Shape& shape, int bodyTag) {
    auto topo = std::make_shared<BodyTopology>();
    topo->shape = shape;
    Session& s = Session::get();
    auto tagAll = [&](TopAbs_ShapeEnum type, Kind kind, TopTools_IndexedMapOfShape& map, std::vector<int>& tags) {
        TopExp::MapShapes(shape, type, map);
        tags.reserve(map.Extent());
        for (int i = 1; i <= map.Extent(); ++i) {
            int tag = s.newTag(kind, bodyTag);
            tags.push_back(tag);
            topo->byTag.emplace(tag, SubRef{kind, i});
        }
    };
    tagAll(TopAbs_FACE, Kind::face, topo->faces, topo->faceTags);
    tagAll(TopAbs_EDGE, Kind::edge, topo->edges, topo->edgeTags);
    tagAll(TopAbs_VERTEX, Kind::vertex, topo->vertices, topo->vertexTags);
    tagAll(TopAbs_WIRE, Kind::loop, topo->loops, topo->loopTags);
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
