// Assemblies and instances: an assembly lists instances in order, an instance places
// a part (a body or another assembly) by a transform, none meaning the identity.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/exchangerecords.h"
#include "kernel/pkexchange.h"

#include <algorithm>

using namespace mk;

namespace mk {

// The new record goes only into the caller's edit, so nothing is published until the caller
// commits. This lets one edit hold an assembly together with its instances.
int putAssembly(Edit& edit) {
    auto record = std::make_shared<Record>();
    record->kind = Kind::assembly;
    record->tag = Session::get().newTag(Kind::assembly, 0);
    edit.put(record);
    return record->tag;
}

// The tags are checked through the edit before a new tag is drawn or a record is put, so a refused
// call leaves the edit unchanged. A transf of 0 skips its check and stands for the identity.
int putInstance(Edit& edit, int assembly, int part, int transf) {
    RecordPtr owner = edit.find(assembly);
    if (!owner || owner->kind != Kind::assembly) fail(pkx::err::wrong_class, "assembly", 1, assembly);
    RecordPtr placed = edit.find(part);
    // Only bodies and assemblies can be placed, and an assembly cannot directly contain itself.
    if (!placed || (placed->kind != Kind::body && placed->kind != Kind::assembly) || part == assembly)
        fail(pkx::err::wrong_class, "part", 2, part);
    if (transf != 0) {
        RecordPtr t = edit.find(transf);
        if (!t || t->kind != Kind::transf) fail(pkx::err::wrong_class, "transf", 3, transf);
    }
    auto instance = std::make_shared<Record>();
    instance->kind = Kind::instance;
    instance->tag = Session::get().newTag(Kind::instance, 0);
    instance->assembly = assembly;
    instance->part = part;
    instance->transfTag = transf;
    // The list grows on a copy, so whoever still holds the old record keeps the list as it was.
    // Appending at the end keeps the instance order.
    auto grown = std::make_shared<Record>(*owner);
    grown->members.push_back(instance->tag);
    edit.put(grown);
    edit.put(instance);
    return instance->tag;
}

// Erasing an assembly takes its instances along but leaves the parts they place. Erasing an
// instance also removes it from its assembly: members {7, 8, 9} without 8 become {7, 9}.
void eraseExchangeEntity(Edit& edit, int tag) {
    RecordPtr record = edit.find(tag);
    if (!record) return;  // went earlier in the same list
    if (record->kind == Kind::assembly)
        for (int instance : record->members) edit.erase(instance);
    if (record->kind == Kind::instance) {
        // The owner is looked up again because it may already have been erased in this edit.
        if (RecordPtr owner = edit.find(record->assembly)) {
            auto shrunk = std::make_shared<Record>(*owner);
            std::erase(shrunk->members, tag);
            edit.put(shrunk);
        }
    }
    edit.erase(tag);
}

}  // namespace mk

namespace {

// Tells an unknown tag from a known one that has the wrong kind or no live record. The argument
// name and position only serve the error report.
RecordPtr liveOf(int tag, Kind kind, const char* argument, int number) {
    auto r = Session::get().resolve(tag);
    if (!r) fail(pkx::err::not_a_tag, argument, number, tag);
    if (r->info.kind != kind || !r->top) fail(pkx::err::wrong_class, argument, number, tag);
    return r->top;
}

}  // namespace

int PK_ASSEMBLY_ask_instances(int assembly, int* n, int** instances) {
    return fenced("PK_ASSEMBLY_ask_instances", [&] {
        RecordPtr record = liveOf(assembly, Kind::assembly, "assembly", 1);
        outTags(record->members, n, instances, 2);
    });
}

int PK_ASSEMBLY_ask_parts_transfs(int assembly, int* n, int** parts, int** transfs) {
    return fenced("PK_ASSEMBLY_ask_parts_transfs", [&] {
        if (!n || !parts || !transfs) fail(pkx::err::bad_argument, "n", 2);
        RecordPtr record = liveOf(assembly, Kind::assembly, "assembly", 1);
        std::vector<int> partTags, transfTags;
        for (int instance : record->members) {
            // A failure here is reported against the assembly, since that is the argument the
            // caller passed.
            RecordPtr i = liveOf(instance, Kind::instance, "assembly", 1);
            partTags.push_back(i->part);
            transfTags.push_back(i->transfTag);
        }
        // Both lists follow the member order, so equal indices describe the same instance. Two
        // placements of part 20, the second by transform 31, give parts {20, 20} and transforms
        // {0, 31}.
        OutArrays out;
        *parts = out.add(partTags);
        *transfs = out.add(transfTags);
        *n = int(partTags.size());
        out.keep();
    });
}

int PK_INSTANCE_ask(int instance, pkx::InstanceSf* sf) {
    return fenced("PK_INSTANCE_ask", [&] {
        if (!sf) fail(pkx::err::bad_argument, "sf", 2);
        RecordPtr record = liveOf(instance, Kind::instance, "instance", 1);
        *sf = pkx::InstanceSf{record->assembly, record->part, record->transfTag};
    });
}

int PK_PART_ask_ref_instances(int part, int* n, int** instances) {
    return fenced("PK_PART_ask_ref_instances", [&] {
        // Two kinds are acceptable here, so the single-kind check of liveOf does not fit.
        auto r = Session::get().resolve(part);
        if (!r) fail(pkx::err::not_a_tag, "part", 1, part);
        if (r->info.kind != Kind::body && r->info.kind != Kind::assembly) fail(pkx::err::wrong_class, "part", 1, part);
        std::vector<int> found;
        // A part keeps no list of its instances, so every entity of the session is visited. A part
        // placed twice yields two tags, an unplaced one an empty list.
        for (const auto& [tag, record] : Session::get().state().entities)
            if (record->kind == Kind::instance && record->part == part) found.push_back(tag);
        outTags(found, n, instances, 2);
    });
}

// Makes a new transform and leaves both inputs alone. If the first moves by 1 along x and the
// second turns 90 degrees about z, the origin goes to (1,0,0) and then to (0,1,0).
int PK_TRANSF_transform(int transf, int by, int* result) {
    return fenced("PK_TRANSF_transform", [&] {
        if (!result) fail(pkx::err::bad_argument, "result", 3);
        RecordPtr first = liveOf(transf, Kind::transf, "transf", 1);
        RecordPtr second = liveOf(by, Kind::transf, "by", 2);
        auto made = std::make_shared<Record>();
        made->kind = Kind::transf;
        made->tag = Session::get().newTag(Kind::transf, 0);
        // gp_Trsf composition: (A * B)(p) = A(B(p)), so "first, then by" is by * first.
        made->trsf = second->trsf.Multiplied(first->trsf);
        Edit edit;
        edit.put(made);
        edit.commit();
        *result = made->tag;
    });
}

int PKX_ASSEMBLY_create_empty(int* assembly) {
    return fenced("PKX_ASSEMBLY_create_empty", [&] {
        if (!assembly) fail(pkx::err::bad_argument, "assembly", 1);
        Edit edit;
        *assembly = putAssembly(edit);
        edit.commit();
    });
}

int PKX_INSTANCE_create(int assembly, int part, int transf, int* instance) {
    return fenced("PKX_INSTANCE_create", [&] {
        if (!instance) fail(pkx::err::bad_argument, "instance", 4);
        Edit edit;
        *instance = putInstance(edit, assembly, part, transf);
        // One commit publishes the longer assembly list and the instance together, so neither
        // appears without the other.
        edit.commit();
    });
}
