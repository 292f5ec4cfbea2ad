// Body colours, element identities and facet questions on kernel entities.
#include "engine/parasolid/parasolidattributes.h"

#include "engine/base/log.h"
#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidlog.h"
#include "kernel/pk.h"

#include <fmt/format.h>

#include <cstdio>
#include <unordered_set>

namespace zp::parasolid {

namespace {

// The definition numbers are read through this at each use and not cached, because
// Parasolid::restart looks them up anew.
const Parasolid& session() { return Engine::shared().parasolid; }

}  // namespace

// Two definitions are involved: the body's colour is kept under colour2Attdef, while the colours
// removed from the faces are those under colourAttdef. An existing body attribute is reused, and
// one is created only when none is found.
void setBodyColorAttributes(int body, float3 const& color) {
    int attrib = 0;
    if (PK_ENTITY_ask_first_attrib(body, session().colour2Attdef, &attrib) != 0) logError(__FILE__, __LINE__);
    if (attrib == 0 && PK_ATTRIB_create_empty(body, session().colour2Attdef, &attrib) != 0) {
        logError(__FILE__, __LINE__);
        // Skips writing the values, yet the face colours below are still removed.
        attrib = 0;
    }
    if (attrib != 0) {
        // Exactly three reals go into field 0; getBodyColorAttributes turns down any other count.
        const double rgb[3] = {color.x, color.y, color.z};
        if (PKX_ATTRIB_set_reals(attrib, 0, 3, rgb) != 0) logError(__FILE__, __LINE__);
    }
    int n = 0;
    int* faces = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(faces); });
    if (PK_BODY_ask_faces(body, &n, &faces) != 0) {
        logError(__FILE__, __LINE__);
        return;
    }
    for (int i = 0; i < n; ++i) {
        int deleted = 0;
        // A face that fails is logged and the remaining ones are still handled.
        if (PK_ENTITY_delete_attribs(faces[i], session().colourAttdef, &deleted) != 0) logError(__FILE__, __LINE__);
    }
}

// Falls back to the default without logging in four cases: the lookup fails, the body has no
// colour attribute, its values cannot be read, or there are not exactly three of them.
float3 getBodyColorAttributes(int body) {
    float3 color = Engine::shared().configuration.bodyDefaultColor.xyz();
    int attrib = 0;
    if (PK_ENTITY_ask_first_attrib(body, session().colour2Attdef, &attrib) != 0 || attrib == 0) return color;
    int n = 0;
    double* values = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(values); });
    if (PKX_ATTRIB_ask_reals(attrib, 0, &n, &values) != 0 || n != 3) return color;
    return float3{float(values[0]), float(values[1]), float(values[2])};
}

void setEntityZephanId(int entity, ZephanId const& id) {
    int attrib = 0;
    if (PK_ENTITY_ask_first_attrib(entity, session().zephanIdAttdef, &attrib) != 0) {
        logError(__FILE__, __LINE__);
        return;
    }
    // An identity already present is logged as an error and kept.
    if (attrib != 0) {
        logError(__FILE__, __LINE__);
        return;
    }
    if (PK_ATTRIB_create_empty(entity, session().zephanIdAttdef, &attrib) != 0) {
        logError(__FILE__, __LINE__);
        int entityClass = 0;
        PK_ENTITY_ask_class(entity, &entityClass);
        ::zp::logLine(::zp::LogLayer::kernel, fmt::format("CLASS {} edgeTag {}", entityClass, entity));
        return;
    }
    // The order type, element, topology is what getEntityZephanId expects, so both must change
    // together.
    const int values[3] = {int(id.type), int(id.elementId), int(id.topologyId)};
    if (PKX_ATTRIB_set_ints(attrib, 0, 3, values) != 0) logError(__FILE__, __LINE__);
}

// Collects the entities that may get an identity and creates all their attributes in one call. The
// arrays run in parallel: owner i has its three numbers at values[3 * i] up to values[3 * i + 2],
// so two entities give six values.
void setEntityZephanIds(std::vector<std::pair<int, ZephanId>> const& identities) {
    std::vector<int> owners, values;
    // Attributes are created only after the loop, so asking the kernel cannot reveal an entity
    // listed twice; this set does.
    std::unordered_set<int> listed;
    std::vector<std::pair<int, ZephanId>> fresh;
    for (auto const& [entity, id] : identities) {
        int attrib = 0;
        if (PK_ENTITY_ask_first_attrib(entity, session().zephanIdAttdef, &attrib) != 0 || attrib != 0) {
            logError(__FILE__, __LINE__);
            continue;
        }
        // Listed twice: the first identity is the one that stays.
        if (!listed.insert(entity).second) continue;
        owners.push_back(entity);
        values.insert(values.end(), {int(id.type), int(id.elementId), int(id.topologyId)});
        fresh.emplace_back(entity, id);
    }
    // Every entity may have been skipped, and then there is nothing to ask of the kernel.
    if (owners.empty()) return;
    std::vector<int> attribs(owners.size());
    if (PKX_ATTRIB_create_ints(int(owners.size()), owners.data(), session().zephanIdAttdef, 3, values.data(),
                               attribs.data()) == 0)
        return;
    // The kernel refused one of them: give each its own chance.
    logError(__FILE__, __LINE__);
    // setEntityZephanId looks for an attribute again before it creates one, so an entity that did
    // get its identity from the refused call is not given a second.
    for (auto const& [entity, id] : fresh) setEntityZephanId(entity, id);
}

ZephanId getEntityZephanId(int entity) {
    int attrib = 0;
    if (PK_ENTITY_ask_first_attrib(entity, session().zephanIdAttdef, &attrib) != 0 || attrib == 0) return {};
    int n = 0;
    int* values = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(values); });
    if (PKX_ATTRIB_ask_ints(attrib, 0, &n, &values) != 0 || n != 3) return {};
    // Undoes the casts made on writing: a stored -1 comes back as 4294967295, and only the low
    // byte of the type is kept.
    return ZephanId(uint8_t(values[0] & 0xff), uint32_t(values[1]), uint32_t(values[2]));
}

// A tag that no longer names an entity gives a quiet false, checked first so that the categorise
// call does not fail and log on it. A failed categorisation is logged and also gives false.
bool hasFacetGeometry(int entity) {
    bool isEntity = false;
    if (PK_ENTITY_is(entity, &isEntity) != 0 || !isEntity) return false;
    pkx::CategoriseOptions options;
    int first = 0, second = 0;
    if (PK_TOPOL_categorise_geom(entity, &options, &first, &second) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    auto facet = [](int c) { return c == pkx::token::category_facet || c == pkx::token::category_mixed; };
    return facet(first) || facet(second);
}

// The returned list does not depend on verbose, which only adds the details of each definition to
// the log. A definition whose record cannot be read is still in the list.
std::vector<int> dumpBodyAttributes(int body, bool verbose) {
    bool disjoint = false;
    int components = 0;
    if (PK_BODY_is_disjoint(body, &disjoint, &components) == 0) {
        ::zp::logLine(::zp::LogLayer::kernel, fmt::format("DISJOINT : {}", disjoint ? "true" : "false"));
        if (disjoint) ::zp::logLine(::zp::LogLayer::kernel, fmt::format("DISJOINT components : {}", components));
    }
    if (hasFacetGeometry(body)) ::zp::logLine(::zp::LogLayer::kernel, "MIXED/FACET: 1");
    ::zp::logLine(::zp::LogLayer::kernel, "Attribute ---------------- ");
    std::vector<int> result;
    int n = 0;
    int* attdefs = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(attdefs); });
    if (PK_PART_ask_all_attdefs(body, &n, &attdefs) == 0) {
        for (int i = 0; i < n; ++i) {
            result.push_back(attdefs[i]);
            pkx::AttdefRecord record;
            if (PK_ATTDEF_ask_2(attdefs[i], &record) != 0) continue;
            // Declared inside the loop and ahead of the verbose test, so each record is freed on
            // every pass, including those that print nothing.
            ScopeGuard releaseRecord([&] { PKX_ATTDEF_record_f(&record); });
            if (!verbose) continue;
            ::zp::logLine(::zp::LogLayer::kernel, fmt::format("Attribute name: {}", record.name));
            ::zp::logLine(::zp::LogLayer::kernel, fmt::format("Attribute class: {}", record.attdef_class));
            for (int k = 0; k < record.n_owner_types; ++k) ::zp::logLine(::zp::LogLayer::kernel, fmt::format("Owner: {}", record.owner_types[k]));
            for (int k = 0; k < record.n_owner_types_2; ++k) ::zp::logLine(::zp::LogLayer::kernel, fmt::format("Owner: {}", record.owner_types_2[k]));
        }
    }
    std::fflush(stdout);
    return result;
}

}  // namespace zp::parasolid
