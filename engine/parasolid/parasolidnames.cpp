// Entity names and kernel diagnostics on standard output.
#include "engine/parasolid/parasolidnames.h"

#include "engine/base/log.h"
#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidlog.h"
#include "kernel/pk.h"

#include <fmt/format.h>
#include <utf8.h>

#include <cstdio>

namespace zp::parasolid {

namespace {

// The attribute definitions used for names are held by the shared engine's kernel session.
const Parasolid& session() { return Engine::shared().parasolid; }

void print(const std::string& line) {
    ::zp::logLine(::zp::LogLayer::kernel, line);
}

// A type outside the list is returned as its number, so the log line still shows what the kernel
// gave.
std::string bodyTypeName(int type) {
    switch (type) {
    case PK_BODY_type_minimum_c: return "PK_BODY_type_minimum_c";
    case PK_BODY_type_acorn_c: return "PK_BODY_type_acorn_c";
    case PK_BODY_type_wire_c: return "PK_BODY_type_wire_c";
    case PK_BODY_type_sheet_c: return "PK_BODY_type_sheet_c";
    case PK_BODY_type_solid_c: return "PK_BODY_type_solid_c";
    case PK_BODY_type_general_c: return "PK_BODY_type_general_c";
    case PK_BODY_type_unspecified_c: return "PK_BODY_type_unspecified_c";
    case PK_BODY_type_empty_c: return "PK_BODY_type_empty_c";
    case PK_BODY_type_compound_c: return "PK_BODY_type_compound_c";
    default: return std::to_string(type);
    }
}

}  // namespace

// Reuses the entity's name attribute if it has one and creates it otherwise, so renaming
// overwrites the text instead of adding a second attribute. Each failing step is logged and ends
// the call.
void setEntityName(int entity, const std::string& name) {
    int attrib = 0;
    if (PK_ENTITY_ask_first_attrib(entity, session().nameAttdef, &attrib) != 0) {
        logError(__FILE__, __LINE__);
        return;
    }
    if (attrib == 0 && PK_ATTRIB_create_empty(entity, session().nameAttdef, &attrib) != 0) {
        logError(__FILE__, __LINE__);
        return;
    }
    if (PK_ATTRIB_set_string(attrib, 0, name.c_str()) != 0) logError(__FILE__, __LINE__);
}

// Looks at the plain name first and falls back to the UTF-16 unique name, converted to UTF-8. An
// attribute with empty text counts as absent. As setEntityName() writes the plain one, a name set
// there hides the unique name. The result is empty when neither gives a text.
std::string entityName(int entity) {
    int attrib = 0;
    if (PK_ENTITY_ask_first_attrib(entity, session().nameAttdef, &attrib) == 0 && attrib != 0) {
        char* text = nullptr;
        // Set up before the query and capturing the pointer by reference, so it frees whatever the
        // query stores. The returned string is built from the text before the guard runs.
        ScopeGuard release([&] { PK_MEMORY_free(text); });
        if (PK_ATTRIB_ask_string(attrib, 0, &text) == 0 && text && *text) return text;
    }
    // Cleared because the first lookup may have left the tag of an attribute whose text was empty.
    attrib = 0;
    if (PK_ENTITY_ask_first_attrib(entity, session().uniqueNameAttdef, &attrib) == 0 && attrib != 0) {
        char16_t* text = nullptr;
        ScopeGuard release([&] { PK_MEMORY_free(text); });
        if (PK_ATTRIB_ask_ustring(attrib, 0, &text) == 0 && text && *text) {
            std::u16string wide(text);
            std::string out;
            try {
                utf8::utf16to8(wide.begin(), wide.end(), std::back_inserter(out));
            } catch (const utf8::exception&) {
                return {};  // a broken surrogate pair names nothing
            }
            return out;
        }
    }
    return {};
}

// Removes both kinds of name; with only the plain one gone, entityName() would go on to report the
// unique one. Failures are not reported to the caller or logged.
void deleteEntityNames(int entity) {
    int deleted = 0;
    PK_ENTITY_delete_attribs(entity, session().nameAttdef, &deleted);
    PK_ENTITY_delete_attribs(entity, session().uniqueNameAttdef, &deleted);
}

// Asks for the parameter box of each face only to see whether the kernel can work it out; the box
// itself is dropped. A face without a surface is skipped, while a failing surface query ends the
// whole check.
void checkFaceBoxes(int count, const int* faces) {
    for (int i = 0; i < count; ++i) {
        int surf = 0;
        if (PK_FACE_ask_surf(faces[i], &surf) != 0) return;
        if (surf == 0) continue;
        double box[4];
        int code = PK_FACE_find_uvbox(faces[i], box);
        // Code 5237 is tolerated without a log line; every other failure is logged.
        if (code != 0 && code != 5237) logError(__FILE__, __LINE__);
    }
}

// Finds the class of the tag and prints what suits it: the edges on a curve, the owner of a
// surface, the tolerance of an edge, or the type and counts of a body. For edges and bodies it
// also runs checkFaceBoxes() on their faces, which can add error lines of its own.
void dumpEntity(int tag) {
    // Every line goes to the kernel layer's diagnostics: with them off, the description
    // (a box per face of a body) is not worth working out.
    if (!logEnabled(LogLayer::kernel)) return;
    int entityClass = 0;
    int code = PK_ENTITY_ask_class(tag, &entityClass);
    // Told apart here are a number that is no tag and a tag whose class cannot be found; neither
    // can be described further.
    if (code != 0) {
        print(code == pkx::err::not_a_tag ? fmt::format("Parameter passed  is not a tag: {}", tag)
                                          : fmt::format("Parameter passed has no class: {} ", tag));
        return;
    }
    print(fmt::format("CLASS {}", entityClass));
    if (entityClass == pkx::cls::curve || entityClass == pkx::cls::circle || entityClass == pkx::cls::bcurve) {
        int n = 0;
        int* edges = nullptr;
        ScopeGuard release([&] { PK_MEMORY_free(edges); });
        if (PK_CURVE_ask_edges(tag, &n, &edges) != 0) return;
        print(fmt::format("CLASS curve: {} - edges : {}", tag, n));
    } else if (entityClass == pkx::cls::surf || (entityClass >= 4001 && entityClass <= 4011)) {
        int part = 0;
        if (PK_SURF_ask_part(tag, &part) == 0 && part != 0) print(fmt::format("Surface tag: {}  part : {}", tag, part));
    } else if (entityClass == 3009) {
        int part = 0;
        PK_CURVE_ask_part(tag, &part);
        print(fmt::format("Trimmed curve: {} - Owning part: {}", tag, part));
    } else if (entityClass == pkx::cls::edge) {
        double precision = 0;
        if (PK_EDGE_ask_precision(tag, &precision) != 0) return;
        print(fmt::format("Edge: {}  - Edge Tolerance: {:f} ", tag, precision));
        int n = 0;
        int* faces = nullptr;
        ScopeGuard release([&] { PK_MEMORY_free(faces); });
        if (PK_EDGE_ask_faces(tag, &n, &faces) != 0) return;
        checkFaceBoxes(n, faces);
    } else if (entityClass == pkx::cls::face) {
        int body = 0, surf = 0;
        if (PK_FACE_ask_body(tag, &body) != 0 || PK_FACE_ask_surf(tag, &surf) != 0) return;
        print(fmt::format("Face tag: {} Body tag: {}  Surface tag: {}", tag, body, surf));
    } else if (entityClass == pkx::cls::body) {
        int type = 0;
        if (PK_BODY_ask_type(tag, &type) != 0) return;
        print(fmt::format("BODY_type {}", bodyTypeName(type)));
        int nLoops = 0, nFaces = 0;
        int *loops = nullptr, *faces = nullptr;
        // One guard covers both arrays, so the loops are freed even when the face query after them
        // fails.
        ScopeGuard release([&] {
            PK_MEMORY_free(loops);
            PK_MEMORY_free(faces);
        });
        if (PK_BODY_ask_loops(tag, &nLoops, &loops) != 0 || PK_BODY_ask_faces(tag, &nFaces, &faces) != 0) return;
        print(fmt::format("Body tag: {} loops number: {} faces number: {}", tag, nLoops, nFaces));
        checkFaceBoxes(nFaces, faces);
    } else {
        print(fmt::format("No debug info on tag: {} class: {}", tag, entityClass));
    }
}

// Copies the last error into a local record before making other kernel calls, since one of those
// could fail and replace it. Prints nothing when there is no error.
void logErrorWithEntities() {
    pkx::ErrorRecord error;
    if (PK_ERROR_ask_last(&error) != 0 || error.code == 0) return;
    const char* severity = error.severity == 1   ? " Mild error*"
                           : error.severity == 2 ? " *Serious error**"
                           : error.severity == 3 ? " **Fatal error***"
                                                 : "";
    print(fmt::format("Parasolid error {}{}", error.token, severity));
    int entityClass = 0;
    // Entities are listed only when the error names a group, whose members are then the ones at
    // fault; an error on any other class of entity ends with the line above.
    if (error.entity == 0 || PK_ENTITY_ask_class(error.entity, &entityClass) != 0 || entityClass != pkx::cls::group)
        return;
    print("Wrong Entities:");
    int n = 0;
    int* entities = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(entities); });
    if (PK_GROUP_ask_entities(error.entity, &n, &entities) != 0) return;
    // Each member gets its own description, in the order in which the kernel returned the group.
    for (int i = 0; i < n; ++i) dumpEntity(entities[i]);
}

}  // namespace zp::parasolid
