// The kernel session: start with the frustrum and rollback store, partition
// marks, and the body change lists of going to a mark.
#include "engine/parasolid/parasolid.h"

#include "engine/base/log.h"
#include "engine/base/scopeguard.h"
#include "engine/parasolid/deltastore.h"
#include "engine/parasolid/frustrum.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidrendering.h"
#include "kernel/pk.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace zp {

namespace {

constexpr int kFacetGeometryToken = 25831;
constexpr int kBehaviourToken = 25841;

pkx::Frustrum programFrustrum() {
    pkx::Frustrum f;
    f.version = 3;
    f.start = frustrumStart;
    f.abort = frustrumAbort;
    f.stop = frustrumStop;
    f.allocate = frustrumAllocate;
    f.release = frustrumFree;
    f.go_segment = goSegment;
    f.go_open_segment = goOpenSegment;
    f.go_close_segment = goCloseSegment;
    f.open_read = frustrumOpenForRead;
    f.open_write = frustrumOpenForWrite;
    f.close = frustrumClose;
    f.read = frustrumRead;
    f.write = frustrumWrite;
    f.seek = frustrumSeek;
    return f;
}

// The initialisers are positional, so their order has to follow the members of DeltaCallbacks:
// writing is opened before reading is.
pkx::DeltaCallbacks programDeltaStore() {
    return pkx::DeltaCallbacks{deltastore::openForWrite, deltastore::openForRead, deltastore::close,
                               deltastore::write,        deltastore::read,        deltastore::remove};
}

// Gives the partition's bodies in ascending order, as minus needs them. The kernel's array is
// copied into the vector before the guard frees it, and a failed query gives an empty list.
std::vector<int32_t> sortedBodies(int32_t partition) {
    int n = 0;
    int* bodies = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(bodies); });
    if (PK_PARTITION_ask_bodies(partition, &n, &bodies) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return {};
    }
    std::vector<int32_t> tags(bodies, bodies + n);
    std::sort(tags.begin(), tags.end());
    return tags;
}

// Elements of a that are not in b. Both lists must be ascending, or set_difference gives wrong
// results: {1, 2, 5} minus {2, 7} is {1, 5}.
std::vector<int32_t> minus(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    std::vector<int32_t> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

}  // namespace

Parasolid::Parasolid() { start(); }

// Order matters: the frustrum and the rollback callbacks are registered before the session starts,
// and options, partition and attribute definitions can be asked for only after it. A refused
// frustrum or session start ends the method with all fields at 0; other failures are logged and
// the start goes on.
void Parasolid::start() {
    // Numbers from an earlier session mean nothing in a new one, so a restart that fails halfway
    // must not leave them behind.
    partition = colourAttdef = colour2Attdef = zephanIdAttdef = nameAttdef = uniqueNameAttdef = 0;
    pkx::Frustrum frustrum = programFrustrum();
    if (PK_SESSION_register_fru_2(&frustrum) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return;
    }
    pkx::DeltaCallbacks deltas = programDeltaStore();
    if (PK_DELTA_register_callbacks(&deltas) != 0) parasolid::logError(__FILE__, __LINE__);
    if (PK_SESSION_start(nullptr) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return;
    }
    if (PK_SESSION_set_roll_forward(true) != 0) parasolid::logError(__FILE__, __LINE__);
    if (PK_SESSION_set_facet_geometry(kFacetGeometryToken) != 0) parasolid::logError(__FILE__, __LINE__);

    int n = 0;
    int* partitions = nullptr;
    if (PK_SESSION_ask_partitions(&n, &partitions) != 0) {
        parasolid::logError(__FILE__, __LINE__);
    } else {
        // The partition is taken only when the session has exactly one; with none or several it
        // stays 0.
        partition = n == 1 ? partitions[0] : 0;
        PK_MEMORY_free(partitions);
    }

    // System definitions the kernel does not know stay 0; not worth a log line.
    PK_ATTDEF_find("SDL/TYSA_COLOUR", &colourAttdef);
    PK_ATTDEF_find("SDL/TYSA_COLOUR_2", &colour2Attdef);
    PK_ATTDEF_find("SDL/TYSA_UNAME", &uniqueNameAttdef);
    PK_ATTDEF_find("SDL/TYSA_NAME", &nameAttdef);

    // Three outcomes: a failed lookup is logged and nothing is created, a definition already there
    // is used as it is, and a successful lookup that yields 0 leads to creating it.
    if (PK_ATTDEF_find("GEOMETRY_ZEPHAN_ID1", &zephanIdAttdef) != 0) {
        parasolid::logError(__FILE__, __LINE__);
    } else if (zephanIdAttdef == 0) {
        // Only curves and edges are listed as owners. The single integer field takes all three
        // numbers of an identity, which parasolidattributes.cpp writes to and reads from field 0.
        // The record merely points at these arrays, so they must live until the create call, and
        // the two counts must match their lengths.
        const int owners[] = {pkx::cls::curve, pkx::cls::edge};
        const int fields[] = {pkx::field::ints};
        pkx::AttdefRecord record;
        record.name = "GEOMETRY_ZEPHAN_ID1";
        record.attdef_class = pkx::cls::attdef_class;
        record.n_owner_types = 2;
        record.owner_types = owners;
        record.n_fields = 1;
        record.field_types = fields;
        if (PK_ATTDEF_create(&record, &zephanIdAttdef) != 0) parasolid::logError(__FILE__, __LINE__);
    }
    if (PK_SESSION_set_behaviour(kBehaviourToken, 1) != 0) parasolid::logError(__FILE__, __LINE__);
}

// The fields keep their old numbers after a stop; they are cleared by the next start.
void Parasolid::stop() {
    int code = PK_SESSION_stop();
    if (code != 0) {
        ::zp::logLine(::zp::LogLayer::kernel, fmt::format("PK_SESSION_stop error : {}", code));
    }
}

void Parasolid::restart() {
    stop();
    start();
}

// Asks for the partition's mark state first, so that a partition the kernel does not accept is
// refused before anything is created. Then a session mark is made, followed by the partition mark,
// whose tag is the one returned. A failure in any of the three calls gives 0.
int Parasolid::makePmark() {
    int current = 0;
    bool atMark = false;
    if (PK_PARTITION_ask_pmark(partition, &current, &atMark) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return 0;
    }
    pkx::MarkOptions options;
    pkx::MarkResults results;
    int mark = 0;
    ScopeGuard release([&] { PK_MARK_create_r_f(&results); });
    if (PK_MARK_create_2(&options, &mark, &results) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return 0;
    }
    int pmark = 0;
    if (PK_PARTITION_make_pmark_2(partition, nullptr, &pmark) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return 0;
    }
    return pmark;
}

// Compares the partition's bodies before and after the move instead of relying on the kernel's
// lists of new and deleted entities. When the partition is already at the mark nothing is done; if
// that cannot be found out, the move is tried all the same.
std::unique_ptr<PmarkChanges> Parasolid::gotoPmark(int mark) {
    auto changes = std::make_unique<PmarkChanges>();
    int current = 0;
    bool atMark = false;
    if (PK_PARTITION_ask_pmark(partition, &current, &atMark) != 0) parasolid::logError(__FILE__, __LINE__);
    else if (atMark && current == mark) return changes;

    // Has to be read before the move, since bodies the move deletes can no longer be listed
    // afterwards.
    std::vector<int32_t> before = sortedBodies(partition);
    pkx::PmarkGotoResults results;
    ScopeGuard release([&] {
        PK_MEMORY_free(results.new_entities);
        PK_MEMORY_free(results.modified);
        PK_MEMORY_free(results.deleted);
    });
    if (PK_PMARK_goto_2(mark, nullptr, &results) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return changes;
    }
    // The kernel's list may hold entities of other classes, such as faces or edges, so each one is
    // asked for its class. One whose class cannot be read is left out.
    for (int i = 0; i < results.n_modified; ++i) {
        int entityClass = 0;
        if (PK_ENTITY_ask_class(results.modified[i], &entityClass) == 0 && entityClass == pkx::cls::body)
            changes->modifiedBodies.push_back(results.modified[i]);
    }
    std::vector<int32_t> after = sortedBodies(partition);
    // With {10, 12, 15} before and {10, 15, 20} after, 12 is deleted and 20 is created; 20 is then
    // also appended to the modified bodies.
    changes->deletedBodies = minus(before, after);
    changes->createdBodies = minus(after, before);
    changes->modifiedBodies.insert(changes->modifiedBodies.end(), changes->createdBodies.begin(),
                                   changes->createdBodies.end());
    return changes;
}

// The kernel answers with two categories, and facet or mixed geometry in either is enough. On a
// failed query this says true, whereas parasolid::hasFacetGeometry says false.
bool Parasolid::containsFacetGeometry() const {
    pkx::CategoriseOptions options;
    int first = 0, second = 0;
    if (PK_TOPOL_categorise_geom(partition, &options, &first, &second) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return true;
    }
    auto facet = [](int category) {
        return category == pkx::token::category_facet || category == pkx::token::category_mixed;
    };
    return facet(first) || facet(second);
}

}  // namespace zp
