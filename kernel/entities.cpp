// Entity questions, deletion and copying, and the categories of a body's geometry.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/classes.h"
#include "kernel/edit.h"
#include "kernel/exchangerecords.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Geometry.hxx>
#include <TopoDS.hxx>

#include <functional>

using namespace mk;

namespace mk {

// Geometry inside a body resolves with the body as top and its own tag beside it, so differing
// tags mark a surface or curve that must be read through the body's topology. It is classed from
// the face or edge that carries it; everything else goes to the session's classOf.
int entityClass(const Resolved& r) {
    if (r.info.kind == Kind::surface && r.top->tag != r.tag) {
        const BodyTopology& topo = *r.top->topo;
        int faceIndex = topo.faceOfSurface.at(r.tag);
        return surfaceClass(BRep_Tool::Surface(TopoDS::Face(topo.faces(faceIndex))));
    }
    if (r.info.kind == Kind::curve && r.top->tag != r.tag) {
        const BodyTopology& topo = *r.top->topo;
        double first = 0, last = 0;
        // The range in first and last is only there because BRep_Tool::Curve has to write it
        // somewhere; the class does not depend on it.
        return curveClass(BRep_Tool::Curve(TopoDS::Edge(topo.edges(topo.edgeOfCurve.at(r.tag))), first, last));
    }
    return Session::get().classOf(r);
}

}  // namespace mk

namespace {

// Copies attributes onto new owners, each with a new tag.
void copyAttribs(const AttribTable& from, AttribTable& to, int newTop, const std::function<int(int)>& newOwner) {
    Session& s = Session::get();
    for (const auto& [owner, list] : from) {
        int target = newOwner(owner);
        // Zero from newOwner means the owner has no counterpart, and its attributes are dropped.
        // The test comes before to[target], which would otherwise create a list under tag 0.
        if (!target) continue;
        auto& copies = to[target];
        // The new tag is registered with the new top and owner, not the old ones, because
        // PK_ENTITY_delete finds an attribute's list through those two.
        for (const Attrib& a : list) copies.push_back(Attrib{s.newTag(Kind::attrib, newTop, target), a.attdef, a.fields});
    }
}

// Deep-copies the shape with its geometry but without its triangulation, has makeBody set up the
// new record, then carries the attributes over by pairing old and new topology by index.
RecordPtr copyBody(const Record& body) {
    BRepBuilderAPI_Copy copier(body.topo->shape, Standard_True, Standard_False);
    auto copy = makeBody(copier.Shape(), body.facet);
    const BodyTopology& from = *body.topo;
    const BodyTopology& to = *copy->topo;
    // The pairing below relies on equal positions in both bodies' maps, so differing counts would
    // put attributes on wrong owners or read past the end of a tag list.
    if (from.faces.Extent() != to.faces.Extent() || from.edges.Extent() != to.edges.Extent() ||
        from.vertices.Extent() != to.vertices.Extent())
        fail(pkx::err::modelling_failure, "entity", 1, body.tag);
    copyAttribs(body.attribs, copy->attribs, copy->tag, [&](int owner) {
        if (owner == body.tag) return copy->tag;
        auto sub = from.byTag.find(owner);
        if (sub == from.byTag.end()) return 0;
        // Topology indices start at 1 and the tag lists at 0: a face with index 3 has its tag in
        // slot 2.
        return to.tagsOf(sub->second.kind)[sub->second.index - 1];
    });
    return copy;
}

// Copying the record copies only handles, so the surface and curve are duplicated explicitly;
// otherwise both records would share one geometry object.
RecordPtr copyOrphan(const Record& orphan) {
    auto copy = std::make_shared<Record>(orphan);
    copy->tag = Session::get().newTag(orphan.kind, 0);
    if (!orphan.surface.IsNull()) copy->surface = Handle(Geom_Surface)::DownCast(orphan.surface->Copy());
    if (!orphan.curve.IsNull()) copy->curve = Handle(Geom_Curve)::DownCast(orphan.curve->Copy());
    // The record copy brought along attributes that still have the original's tags; they are
    // cleared, then rebuilt with new ones.
    copy->attribs.clear();
    copyAttribs(orphan.attribs, copy->attribs, copy->tag, [&](int owner) { return owner == orphan.tag ? copy->tag : 0; });
    return copy;
}

// False for geometry attached to a body, whose top is the body, and for an entity that resolves
// without a top.
bool isTopLevel(const Resolved& r) { return r.top && r.top->tag == r.tag; }

}  // namespace

int PK_ENTITY_ask_class(int entity, int* entity_class) {
    return fenced("PK_ENTITY_ask_class", [&] {
        if (!entity_class) fail(pkx::err::bad_argument, "class", 2);
        auto r = Session::get().resolve(entity);
        if (!r) fail(pkx::err::not_a_tag, "entity", 1, entity);
        *entity_class = entityClass(*r);
    });
}

// An unknown tag is a valid question here and answers false, whereas the other queries fail on it.
int PK_ENTITY_is(int entity, bool* is_entity) {
    return fenced("PK_ENTITY_is", [&] {
        if (!is_entity) fail(pkx::err::bad_argument, "is_entity", 2);
        *is_entity = Session::get().resolve(entity).has_value();
    });
}

int PK_ENTITY_is_curve(int entity, bool* is_curve) {
    return fenced("PK_ENTITY_is_curve", [&] {
        if (!is_curve) fail(pkx::err::bad_argument, "is_curve", 2);
        auto r = Session::get().resolve(entity);
        if (!r) fail(pkx::err::not_a_tag, "entity", 1, entity);
        *is_curve = r->info.kind == Kind::curve;
    });
}

// All deletions gather in one Edit, committed after the loop, so a failure at any tag leaves the
// partition untouched. Tags resolve against the session, not the edit, so a tag listed twice still
// resolves the second time and is simply erased again.
int PK_ENTITY_delete(int n, const int* entities) {
    return fenced("PK_ENTITY_delete", [&] {
        if (n < 0 || (n > 0 && !entities)) fail(pkx::err::bad_argument, "entities", 2);
        Session& s = Session::get();
        Edit edit;
        bool changed = false;
        for (int i = 0; i < n; ++i) {
            int tag = entities[i];
            if (tag == 0) continue;  // a guard's release of "none" is harmless
            auto r = s.resolve(tag);
            if (!r) fail(pkx::err::not_a_tag, "entities", 2, tag);
            switch (r->info.kind) {
            case Kind::body:
            case Kind::point:
            case Kind::transf:
            case Kind::group:
            case Kind::surface:
            case Kind::curve:
                // A surface or curve that belongs to a body cannot be deleted on its own.
                if (!isTopLevel(*r)) fail(pkx::err::attached_geometry, "entities", 2, tag);
                edit.erase(tag);
                changed = true;
                break;
            case Kind::mesh:
            case Kind::assembly:
            case Kind::instance:
                eraseExchangeEntity(edit, tag);
                changed = true;
                break;
            case Kind::attrib: {
                // The owner's record is read through the edit, so deletions build on each other:
                // when two attributes of one body are listed, the second copy starts from the
                // record that already lacks the first.
                RecordPtr top = edit.find(r->info.top);
                if (!top) break;  // its owner went earlier in this list
                // The stored record is shared with the current state, so the change is made on a
                // copy.
                auto record = std::make_shared<Record>(*top);
                auto& list = record->attribs[r->info.owner];
                std::erase_if(list, [&](const Attrib& a) { return a.tag == tag; });
                // Empty lists are removed, so an owner without attributes has no entry.
                if (list.empty()) record->attribs.erase(r->info.owner);
                edit.put(record);
                changed = true;
                break;
            }
            default: fail(pkx::err::wrong_class, "entities", 2, tag);
            }
        }
        // An empty list, or one of zeros only, publishes no new state.
        if (changed) edit.commit();
    });
}

int PK_ENTITY_copy(int entity, int* copy) {
    return fenced("PK_ENTITY_copy", [&] {
        if (!copy) fail(pkx::err::bad_argument, "copy", 2);
        auto r = Session::get().resolve(entity);
        if (!r) fail(pkx::err::not_a_tag, "entity", 1, entity);
        if (!isTopLevel(*r) || r->info.kind == Kind::group) fail(pkx::err::wrong_class, "entity", 1, entity);
        // Any top-level entity other than a body or group is copied as a single record.
        RecordPtr made = r->info.kind == Kind::body ? copyBody(*r->top) : copyOrphan(*r->top);
        Edit edit;
        edit.put(made);
        edit.commit();
        *copy = made->tag;
    });
}

int PK_ENTITY_ask_first_attrib(int owner, int attdef, int* attrib) {
    return fenced("PK_ENTITY_ask_first_attrib", [&] {
        if (!attrib) fail(pkx::err::bad_argument, "attrib", 3);
        Session& s = Session::get();
        auto r = s.resolve(owner);
        if (!r) fail(pkx::err::not_a_tag, "owner", 1, owner);
        if (!s.attdef(attdef)) fail(pkx::err::not_a_tag, "attdef", 2, attdef);
        *attrib = 0;
        // Having no top, no list or no match is not an error; the answer stays 0.
        if (!r->top) return;
        auto list = r->top->attribs.find(owner);
        if (list == r->top->attribs.end()) return;
        for (const Attrib& a : list->second) {
            if (a.attdef == attdef) {
                *attrib = a.tag;
                return;
            }
        }
    });
}

int PK_ENTITY_delete_attribs(int owner, int attdef, int* n_deleted) {
    return fenced("PK_ENTITY_delete_attribs", [&] {
        Session& s = Session::get();
        auto r = s.resolve(owner);
        if (!r) fail(pkx::err::not_a_tag, "owner", 1, owner);
        if (!s.attdef(attdef)) fail(pkx::err::not_a_tag, "attdef", 2, attdef);
        int count = 0;
        if (r->top && r->top->attribs.count(owner)) {
            auto record = std::make_shared<Record>(*r->top);
            auto& list = record->attribs[owner];
            count = int(std::erase_if(list, [&](const Attrib& a) { return a.attdef == attdef; }));
            if (list.empty()) record->attribs.erase(owner);
            // When nothing matched, the copied record is discarded and no state is published.
            if (count > 0) {
                Edit edit;
                edit.put(record);
                edit.commit();
            }
        }
        if (n_deleted) *n_deleted = count;
    });
}

int PK_GROUP_ask_entities(int group, int* n, int** entities) {
    return fenced("PK_GROUP_ask_entities", [&] {
        auto r = Session::get().resolve(group);
        requireKind(r, Kind::group, "group", 1, group);
        if (!n || !entities) fail(pkx::err::bad_argument, "entities", 3);
        *entities = Session::get().copyOut(r->top->members);
        *n = int(r->top->members.size());
    });
}

int PK_TOPOL_categorise_geom(int topol, const pkx::CategoriseOptions*, int* category1, int* category2) {
    return fenced("PK_TOPOL_categorise_geom", [&] {
        if (!category1 || !category2) fail(pkx::err::bad_argument, "category", 3);
        Session& s = Session::get();
        auto r = s.resolve(topol);
        if (!r) fail(pkx::err::not_a_tag, "topol", 1, topol);
        bool facet = false;
        switch (r->info.kind) {
        case Kind::partition:
            // One facet body is enough to make the whole partition facet; without any, even when
            // empty, it is classic.
            for (const auto& [tag, record] : s.state().entities) facet = facet || (record->kind == Kind::body && record->facet);
            break;
        case Kind::body:
        case Kind::face:
        case Kind::edge:
        // Faces, edges and vertices take the flag of the body they belong to.
        case Kind::vertex: facet = r->top->facet; break;
        default: fail(pkx::err::wrong_class, "topol", 1, topol);
        }
        *category1 = *category2 = facet ? pkx::token::category_facet : pkx::token::category_classic;
    });
}
