// Partition marks: a mark keeps the partition's immutable state; going to any
// mark swaps states and lists what differs. Marks form a tree and are never
// discarded by later modelling, so every mark stays reachable.
#include "kernel/bodytopology.h"
#include "kernel/call.h"

#include <array>
#include <cstring>

using namespace mk;

namespace {

constexpr uint32_t kDeltaMagic = 0x4c444b4d;  // "MKDL"
// Four fields and a reserved one: 4 + 4 + 8 + 4 + 4 bytes. deltaRecord's offsets must add up to
// this.
constexpr uint32_t kDeltaSize = 24;

// Only the session's one partition is accepted. Another live tag fails as the wrong class, an
// unknown one as not a tag.
void requirePartition(int partition) {
    Session& s = Session::get();
    if (partition != s.partition) {
        fail(s.resolve(partition) ? pkx::err::wrong_class : pkx::err::not_a_tag, "partition", 1, partition);
    }
}

// Layout: magic at 0, mark at 4, serial at 8, count at 16, zero at 20. The fields are copied in
// the machine's own byte order, and checkDelta reads the first two back from the same offsets.
std::array<char, kDeltaSize> deltaRecord(int mark, uint64_t serial, uint32_t count) {
    std::array<char, kDeltaSize> bytes{};
    uint32_t m = uint32_t(mark), reserved = 0;
    std::memcpy(bytes.data(), &kDeltaMagic, 4);
    std::memcpy(bytes.data() + 4, &m, 4);
    std::memcpy(bytes.data() + 8, &serial, 8);
    std::memcpy(bytes.data() + 16, &count, 4);
    std::memcpy(bytes.data() + 20, &reserved, 4);
    return bytes;
}

// Writes the mark's small record to the program's rollback store; a refusal means no mark.
int writeDelta(int mark, uint64_t serial, uint32_t count) {
    Session& s = Session::get();
    int key = 0;
    if (s.deltas.open_write(mark, &key) != 0) fail(pkx::err::rollback_store);
    auto bytes = deltaRecord(mark, serial, count);
    // If the write or the close fails, the record is removed before the error is raised, so no key
    // to a partial record reaches the mark.
    if (s.deltas.write(key, kDeltaSize, bytes.data()) != 0 || s.deltas.close(key) != 0) {
        s.deltas.remove(key);
        fail(pkx::err::rollback_store);
    }
    return key;
}

void checkDelta(int mark, int key) {
    Session& s = Session::get();
    if (s.deltas.open_read(key) != 0) fail(pkx::err::rollback_store, "pmark", 1, mark);
    std::array<char, kDeltaSize> bytes{};
    int readCode = s.deltas.read(key, kDeltaSize, bytes.data());
    // Closed before the result is judged, so a failed read does not leave the record open.
    int closeCode = s.deltas.close(key);
    uint32_t magic = 0, m = 0;
    std::memcpy(&magic, bytes.data(), 4);
    std::memcpy(&m, bytes.data() + 4, 4);
    // Comparing the mark as well as the magic catches a key that leads to another mark's record.
    if (readCode != 0 || closeCode != 0 || magic != kDeltaMagic || m != uint32_t(mark))
        fail(pkx::err::rollback_store, "pmark", 1, mark);
}

}  // namespace

int PK_PARTITION_ask_bodies(int partition, int* n, int** bodies) {
    return fenced("PK_PARTITION_ask_bodies", [&] {
        requirePartition(partition);
        if (!n || !bodies) fail(pkx::err::bad_argument, "bodies", 3);
        std::vector<int> tags;
        for (const auto& [tag, record] : Session::get().state().entities)
            if (record->kind == Kind::body) tags.push_back(tag);
        *bodies = Session::get().copyOut(tags);
        *n = int(tags.size());
    });
}

int PK_PARTITION_ask_pmark(int partition, int* pmark, bool* is_at_pmark) {
    return fenced("PK_PARTITION_ask_pmark", [&] {
        requirePartition(partition);
        if (!pmark || !is_at_pmark) fail(pkx::err::bad_argument, "pmark", 2);
        *pmark = Session::get().currentPmark;
        *is_at_pmark = Session::get().atPmark;
    });
}

int PK_PARTITION_make_pmark_2(int partition, const pkx::PmarkOptions*, int* pmark) {
    return fenced("PK_PARTITION_make_pmark_2", [&] {
        requirePartition(partition);
        if (!pmark) fail(pkx::err::bad_argument, "pmark", 3);
        Session& s = Session::get();
        // The tag is made first because the stored record contains it.
        int tag = s.newTag(Kind::pmark, 0);
        int key = 0;
        // A refusal raises here, before the mark is registered, so the current mark stays as it
        // was. Key 0 stands for no record, and going to such a mark skips the check.
        if (s.hasDeltas) key = writeDelta(tag, ++s.snapshotSerial, uint32_t(s.state().entities.size()));
        if (key) s.deltaKeys.push_back(key);
        // The current state is immutable: the mark shares it, however often nothing changed.
        s.pmarks[tag] = Pmark{s.current, s.currentPmark, key};
        // Must follow the line above, which saves the previous mark as this one's parent; that
        // link is what makes the tree.
        s.currentPmark = tag;
        s.atPmark = true;
        *pmark = tag;
    });
}

int PK_PMARK_goto_2(int pmark, const pkx::PmarkGotoOptions*, pkx::PmarkGotoResults* results) {
    return fenced("PK_PMARK_goto_2", [&] {
        Session& s = Session::get();
        auto r = s.resolve(pmark);
        requireKind(r, Kind::pmark, "pmark", 1, pmark);
        if (!results) fail(pkx::err::bad_argument, "results", 3);
        const Pmark& target = s.pmarks.at(pmark);
        // Checked before anything changes, so an unreadable record leaves the session where it
        // was.
        if (s.hasDeltas && target.deltaKey) checkDelta(pmark, target.deltaKey);

        std::vector<int> created, modified, deleted;
        const auto& before = s.state().entities;
        const auto& after = target.state->entities;
        auto b = before.begin(), a = after.begin();
        // Walks both states together in tag order. With tags 1, 2, 4 before and 2, 3, 4 after, 1
        // is deleted, 3 is created, and 2 and 4 are compared.
        while (b != before.end() || a != after.end()) {
            if (a == after.end() || (b != before.end() && b->first < a->first)) {
                deleted.push_back(b->first);
                ++b;
            } else if (b == before.end() || a->first < b->first) {
                created.push_back(a->first);
                ++a;
            } else {
                // Compares which record is held, not its contents: a tag counts as modified when
                // its record was replaced.
                if (a->second != b->second) modified.push_back(a->first);
                ++a;
                ++b;
            }
        }
        // The arrays are built before the state is swapped, so a failure while making them leaves
        // both the caller's results and the session untouched.
        OutArrays out;
        pkx::PmarkGotoResults made;
        made.new_entities = out.add(created);
        made.modified = out.add(modified);
        made.deleted = out.add(deleted);
        made.n_new = int(created.size());
        made.n_modified = int(modified.size());
        made.n_deleted = int(deleted.size());
        out.keep();
        *results = made;
        // The swap comes last because the lists above are read from the current state. The mark
        // keeps its own hold on the target state and can be visited again.
        s.current = target.state;
        s.currentPmark = pmark;
        s.atPmark = true;
    });
}

int PK_MARK_create_2(const pkx::MarkOptions*, int* mark, pkx::MarkResults* results) {
    return fenced("PK_MARK_create_2", [&] {
        if (!mark) fail(pkx::err::bad_argument, "mark", 2);
        Session& s = Session::get();
        int tag = s.newTag(Kind::mark, 0);
        // Only the tag is remembered; no state is saved with this kind of mark.
        s.marks.insert(tag);
        *mark = tag;
        if (results) *results = pkx::MarkResults{};
    });
}

int PK_MARK_create_r_f(pkx::MarkResults* results) {
    return fenced(
        "PK_MARK_create_r_f",
        [&] {
            if (!results) return;
            // The results are cleared after the release, so a second call does not hand the same
            // array back again.
            Session::get().release(results->entities);
            *results = pkx::MarkResults{};
        },
        Needs::nothing);
}
