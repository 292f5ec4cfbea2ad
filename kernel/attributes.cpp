// Attribute definitions (session-wide, not rolled back) and attributes, which
// live in their owner's record and so roll back with it.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/classes.h"
#include "kernel/edit.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

using namespace mk;

namespace {

// PK_ATTDEF_create admits only these four types, which is why emptyField can treat its default
// case as ustring.
bool validFieldType(int type) {
    return type == pkx::field::ints || type == pkx::field::reals || type == pkx::field::string ||
           type == pkx::field::ustring;
}

// The alternative chosen here must match the field type, because readField later takes the value
// out with std::get for that type.
Field emptyField(int type) {
    switch (type) {
    case pkx::field::ints: return std::vector<int>{};
    case pkx::field::reals: return std::vector<double>{};
    case pkx::field::string: return std::string{};
    default: return std::u16string{};
    }
}

// Definitions are looked up in their own session table, not through resolve as entities are.
const AttDef& requireAttdef(int tag, const char* argument, int number) {
    const AttDef* def = Session::get().attdef(tag);
    if (!def) fail(pkx::err::not_a_tag, argument, number, tag);
    return *def;
}

// The error names argument 1 because the calls that come through here take the attribute first.
Resolved requireAttrib(int tag) {
    auto r = Session::get().resolve(tag);
    return requireKind(r, Kind::attrib, "attrib", 1, tag);
}

// Attributes are grouped by owner tag inside the top record, so the owner noted with the tag picks
// the list and only that list is searched.
const Attrib& findAttrib(const Record& top, const Resolved& r) {
    for (const Attrib& a : top.attribs.at(r.info.owner))
        if (a.tag == r.tag) return a;
    fail(pkx::err::not_a_tag, "attrib", 1, r.tag);
}

// The attribute's field, checked against the definition's field type.
template <class T> const T& readField(int attrib, int field, int type) {
    Resolved r = requireAttrib(attrib);
    const Attrib& a = findAttrib(*r.top, r);
    const AttDef& def = requireAttdef(a.attdef, "attrib", 1);
    // Field numbers start at 0. With fields {ints, string}, asking for ints in field 1 fails here
    // with bad_field, before std::get could throw on the wrong alternative.
    if (field < 0 || field >= int(def.fields.size()) || def.fields[field] != type)
        fail(pkx::err::bad_field, "field", 2, attrib);
    return std::get<T>(a.fields[field]);
}

// Replaces one field on a copy of the owner's record and publishes it.
template <class T> void writeField(int attrib, int field, int type, T value) {
    Resolved r = requireAttrib(attrib);
    const Attrib& a = findAttrib(*r.top, r);
    const AttDef& def = requireAttdef(a.attdef, "attrib", 1);
    if (field < 0 || field >= int(def.fields.size()) || def.fields[field] != type)
        fail(pkx::err::bad_field, "field", 2, attrib);
    // Records are shared, so the change is made on a copy and earlier holders keep the old value.
    // The reference found above still points into the old record, hence the second search by tag.
    auto record = std::make_shared<Record>(*r.top);
    for (Attrib& mine : record->attribs[r.info.owner])
        if (mine.tag == attrib) mine.fields[field] = std::move(value);
    // Each field write is an edit of its own, so setting three fields takes three commits.
    Edit edit;
    edit.put(record);
    edit.commit();
}

// Copies text into session memory with a closing zero, which the size must include: three
// characters of two bytes each need 8 bytes.
template <class T> T* copyText(const std::basic_string<T>& text) {
    auto* out = static_cast<T*>(Session::get().allocate(int64_t((text.size() + 1) * sizeof(T))));
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = T(0);
    return out;
}

}  // namespace

// An unknown name is not an error; the call succeeds and returns tag 0.
int PK_ATTDEF_find(const char* name, int* attdef) {
    return fenced("PK_ATTDEF_find", [&] {
        if (!name) fail(pkx::err::bad_argument, "name", 1);
        if (!attdef) fail(pkx::err::bad_argument, "attdef", 2);
        *attdef = Session::get().attdefByName(name).value_or(0);
    });
}

int PK_ATTDEF_create(const pkx::AttdefRecord* record, int* attdef) {
    return fenced("PK_ATTDEF_create", [&] {
        if (!record || !record->name || !*record->name) fail(pkx::err::bad_argument, "record", 1);
        if (!attdef) fail(pkx::err::bad_argument, "attdef", 2);
        Session& s = Session::get();
        // Names are unique within the session, so a look-up by name has one answer.
        if (s.attdefByName(record->name)) fail(pkx::err::attdef_exists, "record", 1);
        // A null pointer is accepted for a count of 0 and gives an empty list.
        auto list = [](int n, const int* values) {
            if (n < 0 || (n > 0 && !values)) fail(pkx::err::bad_argument, "record", 1);
            return std::vector<int>(values, values + n);
        };
        AttDef def{0, record->name, record->attdef_class, list(record->n_owner_types, record->owner_types),
                   list(record->n_owner_types_2, record->owner_types_2), list(record->n_fields, record->field_types)};
        // One of the two owner lists may be empty, but with both empty requireOwner would refuse
        // every entity.
        if (def.owners.empty() && def.owners2.empty()) fail(pkx::err::bad_argument, "record", 1);
        for (int type : def.fields)
            if (!validFieldType(type)) fail(pkx::err::bad_field, "record", 1);
        *attdef = s.defineAttdef(std::move(def));
    });
}

// The caller receives copies of the name and lists, to be given back through PKX_ATTDEF_record_f.
int PK_ATTDEF_ask_2(int attdef, pkx::AttdefRecord* record) {
    return fenced("PK_ATTDEF_ask_2", [&] {
        if (!record) fail(pkx::err::bad_argument, "record", 2);
        const AttDef& def = requireAttdef(attdef, "attdef", 1);
        OutArrays out;
        pkx::AttdefRecord made;
        char* name = copyText(def.name);
        made.name = name;
        made.attdef_class = def.attdefClass;
        // The name is allocated outside the array holder, so it has to be released by hand when
        // one of the list copies throws.
        try {
            made.owner_types = out.add(def.owners);
            made.n_owner_types = int(def.owners.size());
            made.owner_types_2 = out.add(def.owners2);
            made.n_owner_types_2 = int(def.owners2.size());
            made.field_types = out.add(def.fields);
            made.n_fields = int(def.fields.size());
        } catch (...) {
            Session::get().release(name);
            throw;
        }
        // The caller's record is written only after every copy has succeeded, so a failure leaves
        // it untouched.
        out.keep();
        *record = made;
    });
}

int PKX_ATTDEF_record_f(pkx::AttdefRecord* record) {
    return fenced(
        "PKX_ATTDEF_record_f",
        [&] {
            // A null record is accepted and does nothing.
            if (!record) return;
            Session& s = Session::get();
            // The record exposes its pointers as const, but they are session allocations made by
            // PK_ATTDEF_ask_2, so the const is cast away for release. A record whose pointers came
            // from elsewhere must not be passed.
            s.release(const_cast<char*>(record->name));
            s.release(const_cast<int*>(record->owner_types));
            s.release(const_cast<int*>(record->owner_types_2));
            s.release(const_cast<int*>(record->field_types));
            *record = pkx::AttdefRecord{};
            record->attdef_class = 0;
        },
        Needs::nothing);
}

namespace {

// The owner's live record and its class, checked against the definition's owner types.
Resolved requireOwner(int owner, const AttDef& def, const char* argument, int number) {
    auto r = Session::get().resolve(owner);
    if (!r) fail(pkx::err::not_a_tag, argument, number, owner);
    // An attribute cannot itself carry attributes, and an owner needs a live record to store them
    // in.
    if (!r->top || r->info.kind == Kind::attrib) fail(pkx::err::owner_not_allowed, argument, number, owner);
    // The geometry of an edge or face and a fin are views of their topology: copies,
    // operations and transmit files carry attributes by face, edge and vertex only.
    const bool attachedGeometry = (r->info.kind == Kind::curve || r->info.kind == Kind::surface) && r->top->tag != owner;
    if (attachedGeometry || r->info.kind == Kind::fin) fail(pkx::err::owner_not_allowed, argument, number, owner);
    // A definition may list either the exact class of the owner or its generic class, and a match
    // in either of the two owner lists is enough.
    const int ownerClass = entityClass(*r);
    auto allows = [&](const std::vector<int>& owners) {
        return std::find(owners.begin(), owners.end(), ownerClass) != owners.end() ||
               std::find(owners.begin(), owners.end(), genericClass(ownerClass)) != owners.end();
    };
    if (!allows(def.owners) && !allows(def.owners2)) fail(pkx::err::owner_not_allowed, argument, number, owner);
    return *r;
}

// The tag is registered with both the top record and the owner, which is how findAttrib later
// reaches the right list. Fields are added in definition order, so a field number means the same
// in both.
Attrib emptyAttrib(const AttDef& def, int top, int owner) {
    Attrib made{Session::get().newTag(Kind::attrib, top, owner), def.tag, {}};
    for (int type : def.fields) made.fields.push_back(emptyField(type));
    return made;
}

}  // namespace

int PK_ATTRIB_create_empty(int owner, int attdef, int* attrib) {
    return fenced("PK_ATTRIB_create_empty", [&] {
        if (!attrib) fail(pkx::err::bad_argument, "attrib", 3);
        const AttDef& def = requireAttdef(attdef, "attdef", 2);
        const Resolved r = requireOwner(owner, def, "owner", 1);
        const Attrib made = emptyAttrib(def, r.top->tag, owner);
        // The attribute is appended to a copy of the top record. An owner may already carry one of
        // the same definition; that one stays, and the owner then has two.
        auto record = std::make_shared<Record>(*r.top);
        record->attribs[owner].push_back(made);
        Edit edit;
        edit.put(record);
        edit.commit();
        *attrib = made.tag;
    });
}

// Creates one attribute per owner, taking n_ints consecutive values for each from one flat array.
// With n_ints = 2, the owner at index 1 gets ints[2] and ints[3]. An owner listed twice receives
// two attributes.
int PKX_ATTRIB_create_ints(int n, const int* owners, int attdef, int n_ints, const int* ints, int* attribs) {
    return fenced("PKX_ATTRIB_create_ints", [&] {
        if (n < 0 || (n > 0 && (!owners || !attribs))) fail(pkx::err::bad_argument, "owners", 2);
        if (n_ints < 0 || (n > 0 && n_ints > 0 && !ints)) fail(pkx::err::bad_argument, "ints", 5);
        const AttDef& def = requireAttdef(attdef, "attdef", 3);
        // The values go into field 0, so that field must hold ints; further fields start empty.
        if (def.fields.empty() || def.fields[0] != pkx::field::ints) fail(pkx::err::bad_field, "attdef", 3, attdef);
        // Every owner is checked before anything changes; each record is copied once.
        std::vector<Resolved> found;
        found.reserve(size_t(n));
        for (int i = 0; i < n; ++i) found.push_back(requireOwner(owners[i], def, "owners", 2));
        std::map<int, std::shared_ptr<Record>> changed;
        std::vector<int> made(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Copies are keyed by the top record, so two faces of one body extend the same copy.
            // With a copy for each face, the one put last would lack the other's attribute.
            auto& record = changed[found[size_t(i)].top->tag];
            if (!record) record = std::make_shared<Record>(*found[size_t(i)].top);
            Attrib attrib = emptyAttrib(def, record->tag, owners[i]);
            // The index is widened before multiplying, because a product such as 100000 * 30000
            // does not fit in a 32-bit int.
            attrib.fields[0] = std::vector<int>(ints + ptrdiff_t(i) * n_ints, ints + ptrdiff_t(i + 1) * n_ints);
            made[size_t(i)] = attrib.tag;
            record->attribs[owners[i]].push_back(std::move(attrib));
        }
        // With no owners there is nothing to publish, so no edit is made.
        if (changed.empty()) return;
        Edit edit;
        // One commit covers all owners, even across several bodies.
        for (auto& [tag, record] : changed) edit.put(record);
        edit.commit();
        // The tags reach the caller only after the commit, so a failed call leaves the array as it
        // was.
        std::copy(made.begin(), made.end(), attribs);
    });
}

// The text is copied up to its first zero character, so the caller's buffer may go away
// afterwards.
int PK_ATTRIB_set_string(int attrib, int field, const char* text) {
    return fenced("PK_ATTRIB_set_string", [&] {
        if (!text) fail(pkx::err::bad_argument, "string", 3);
        writeField(attrib, field, pkx::field::string, std::string(text));
    });
}

// The result is a separate copy, which later writes to the attribute do not change.
int PK_ATTRIB_ask_string(int attrib, int field, char** text) {
    return fenced("PK_ATTRIB_ask_string", [&] {
        if (!text) fail(pkx::err::bad_argument, "string", 3);
        *text = copyText(readField<std::string>(attrib, field, pkx::field::string));
    });
}

int PKX_ATTRIB_set_ustring(int attrib, int field, const char16_t* text) {
    return fenced("PKX_ATTRIB_set_ustring", [&] {
        if (!text) fail(pkx::err::bad_argument, "string", 3);
        // The length comes from the closing zero, so the text must have one.
        writeField(attrib, field, pkx::field::ustring, std::u16string(text));
    });
}

int PK_ATTRIB_ask_ustring(int attrib, int field, char16_t** text) {
    return fenced("PK_ATTRIB_ask_ustring", [&] {
        if (!text) fail(pkx::err::bad_argument, "string", 3);
        *text = copyText(readField<std::u16string>(attrib, field, pkx::field::ustring));
    });
}

// The values replace the whole list rather than extend it. A count of 0 empties the field, and the
// pointer may then be null.
int PKX_ATTRIB_set_reals(int attrib, int field, int n, const double* values) {
    return fenced("PKX_ATTRIB_set_reals", [&] {
        if (n < 0 || (n > 0 && !values)) fail(pkx::err::bad_argument, "values", 4);
        writeField(attrib, field, pkx::field::reals, std::vector<double>(values, values + n));
    });
}

int PKX_ATTRIB_ask_reals(int attrib, int field, int* n, double** values) {
    return fenced("PKX_ATTRIB_ask_reals", [&] {
        if (!n || !values) fail(pkx::err::bad_argument, "values", 4);
        // The field is checked before either output is written, so a wrong field number or type
        // leaves both alone.
        const auto& reals = readField<std::vector<double>>(attrib, field, pkx::field::reals);
        *values = Session::get().copyOut(reals);
        *n = int(reals.size());
    });
}

// Replaces the whole list as PKX_ATTRIB_set_reals does, and works on any ints field, whereas
// PKX_ATTRIB_create_ints fills only field 0.
int PKX_ATTRIB_set_ints(int attrib, int field, int n, const int* values) {
    return fenced("PKX_ATTRIB_set_ints", [&] {
        if (n < 0 || (n > 0 && !values)) fail(pkx::err::bad_argument, "values", 4);
        writeField(attrib, field, pkx::field::ints, std::vector<int>(values, values + n));
    });
}

int PKX_ATTRIB_ask_ints(int attrib, int field, int* n, int** values) {
    return fenced("PKX_ATTRIB_ask_ints", [&] {
        if (!n || !values) fail(pkx::err::bad_argument, "values", 4);
        const auto& ints = readField<std::vector<int>>(attrib, field, pkx::field::ints);
        *values = Session::get().copyOut(ints);
        *n = int(ints.size());
    });
}

// Returns the entity the attribute was created on, which for a face attribute is the face and not
// its body.
int PKX_ATTRIB_ask_owner(int attrib, int* owner) {
    return fenced("PKX_ATTRIB_ask_owner", [&] {
        if (!owner) fail(pkx::err::bad_argument, "owner", 2);
        *owner = requireAttrib(attrib).info.owner;
    });
}

int PK_PART_ask_all_attdefs(int part, int* n, int** attdefs) {
    return fenced("PK_PART_ask_all_attdefs", [&] {
        if (!n || !attdefs) fail(pkx::err::bad_argument, "attdefs", 3);
        Resolved body = requireBody(part, "part", 1);
        // The set drops repeats and sorts, so definitions 5, 3 and 5 come out as {3, 5}.
        std::set<int> found;
        // Attributes of the body's faces and edges live in the body's own record, so this loop
        // covers them as well.
        for (const auto& [owner, list] : body.top->attribs)
            for (const Attrib& a : list) found.insert(a.attdef);
        std::vector<int> tags(found.begin(), found.end());
        *attdefs = Session::get().copyOut(tags);
        *n = int(tags.size());
    });
}
