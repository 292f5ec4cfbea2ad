// Partition marks: the tree of marks, exact change lists, tags restored by going
// back and forth, refused calls, and the rollback store's callbacks.
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <map>

using namespace kerneltest;

namespace {

// Every test follows one pattern: take marks, change bodies between them, move with go, and
// compare the returned created, modified and deleted lists with tags saved beforehand. Tags are
// compared as ordered lists, so a restored entity has to come back under its old tag and in its
// old place. The last two tests also register callbacks that keep the kernel's rollback records in
// the global store, which each resets before registering them.
class MarksTest : public KernelTest {
protected:
    // EXPECT is used because ASSERT needs a function returning void. The mark is written only when
    // the caller passes a pointer.
    bool atMark(int* current = nullptr) const {
        int pmark = 0;
        bool at = false;
        EXPECT_EQ(PK_PARTITION_ask_pmark(partition, &pmark, &at), 0);
        if (current) *current = pmark;
        return at;
    }
    // A failed ASSERT leaves only this helper; the calling test carries on.
    void setColour(int body, double r, double g, double b) {
        int attrib = 0;
        ASSERT_EQ(PK_ATTRIB_create_empty(body, attdef("SDL/TYSA_COLOUR_2"), &attrib), 0);
        double rgb[3] = {r, g, b};
        ASSERT_EQ(PKX_ATTRIB_set_reals(attrib, 0, 3, rgb), 0);
    }
};

using Tags = std::vector<int>;

TEST_F(MarksTest, MarkTableBackForwardAndBranches) {
    int a = mark();
    int current = 0;
    EXPECT_TRUE(atMark(&current));
    EXPECT_EQ(current, a);
    // Going to the mark we stand at changes nothing.
    auto none = go(a);
    EXPECT_TRUE(none.created.empty() && none.modified.empty() && none.deleted.empty());

    int s = sheet();
    // Modelling moves the partition off its mark until the next mark() call.
    EXPECT_FALSE(atMark());
    // Saved now, because the sheet cannot be asked for its faces and edges while it is rolled
    // back.
    Tags sFaces = faces(s), sEdges = edges(s);
    int b = mark();

    auto back = go(a);
    // Only the body is listed; its faces and edges go with it unmentioned.
    EXPECT_EQ(back.deleted, Tags{s});
    EXPECT_TRUE(back.created.empty());
    EXPECT_TRUE(back.modified.empty());
    EXPECT_TRUE(bodies().empty());
    // Starts as true, so a call that wrote nothing would fail the check below.
    bool alive = true;
    PK_ENTITY_is(sFaces[0], &alive);
    EXPECT_FALSE(alive);

    auto forward = go(b);
    EXPECT_EQ(forward.created, Tags{s});
    EXPECT_TRUE(forward.deleted.empty());
    EXPECT_EQ(faces(s), sFaces);
    EXPECT_EQ(edges(s), sEdges);

    // Branch: back to A, model something else, mark C. B and C both stay reachable.
    go(a);
    int t = box(0.1, 0.2, 0.3);
    int c = mark();
    Tags tFaces = faces(t);
    // B and C both hang from A, so this one move undoes the box and brings back the sheet, and
    // both lists are filled.
    auto toB = go(b);
    EXPECT_EQ(toB.created, Tags{s});
    EXPECT_EQ(toB.deleted, Tags{t});
    EXPECT_EQ(bodies(), Tags{s});
    auto toC = go(c);
    EXPECT_EQ(toC.created, Tags{t});
    EXPECT_EQ(toC.deleted, Tags{s});
    EXPECT_EQ(faces(t), tFaces);
    EXPECT_TRUE(atMark(&current));
    EXPECT_EQ(current, c);
}

TEST_F(MarksTest, ColourBetweenMarksListsTheBodyAsModified) {
    int body = box(0.1, 0.1, 0.1);
    int before = mark();
    // This creates an attribute, yet the lists below name only its owner, as modified, and created
    // stays empty.
    setColour(body, 1, 0, 0);
    int after = mark();
    auto back = go(before);
    EXPECT_EQ(back.modified, Tags{body});
    EXPECT_TRUE(back.created.empty() && back.deleted.empty());
    int attrib = 0;
    ASSERT_EQ(PK_ENTITY_ask_first_attrib(body, attdef("SDL/TYSA_COLOUR_2"), &attrib), 0);
    EXPECT_EQ(attrib, 0) << "the colour rolls back with its body";
    EXPECT_EQ(go(after).modified, Tags{body});
}

TEST_F(MarksTest, RefusedCallsLeaveThePartitionAtItsMark) {
    int body = box(0.1, 0.1, 0.1);
    mark();
    // Made and deleted before mark m, which yields a dead tag while the partition still stands at
    // m for the refused calls.
    int dead = sheet();
    ASSERT_EQ(PK_ENTITY_delete(1, &dead), 0);
    int m = mark();
    ASSERT_TRUE(atMark());

    int attrib = 0;
    // The program's identity definition allows only curves and edges.
    int owners[] = {pkx::cls::curve, pkx::cls::edge}, fields[] = {pkx::field::ints};
    pkx::AttdefRecord rec;
    rec.name = "GEOMETRY_ZEPHAN_ID1";
    rec.n_owner_types = 2;
    rec.owner_types = owners;
    rec.n_fields = 1;
    rec.field_types = fields;
    int zephan = 0;
    ASSERT_EQ(PK_ATTDEF_create(&rec, &zephan), 0);
    EXPECT_EQ(PK_ATTRIB_create_empty(body, zephan, &attrib), pkx::err::owner_not_allowed);
    EXPECT_EQ(PK_ENTITY_delete(1, &dead), pkx::err::not_a_tag);
    // A face is a live tag, so the refusal must give its class as the reason, unlike the dead tag
    // above.
    int face = faces(body)[0];
    EXPECT_EQ(PK_ENTITY_delete(1, &face), pkx::err::wrong_class);
    // A list that fails part-way deletes nothing.
    int list[] = {body, dead};
    // The valid body comes first, so deleting entry by entry would lose it before the dead tag is
    // reached.
    EXPECT_EQ(PK_ENTITY_delete(2, list), pkx::err::not_a_tag);
    EXPECT_EQ(bodies(), Tags{body});
    int current = 0;
    EXPECT_TRUE(atMark(&current));
    EXPECT_EQ(current, m);
}

TEST_F(MarksTest, TagsAreNeverReusedAcrossRollBack) {
    int a = mark();
    int s = sheet();
    Tags sFaces = faces(s);
    go(a);
    int t = sheet();
    EXPECT_GT(t, sFaces.back());
    for (int f : faces(t)) EXPECT_TRUE(std::find(sFaces.begin(), sFaces.end(), f) == sFaces.end());
}

// An in-memory store shaped like the program's, recording what the kernel does.
struct Store {
    // An entry being written is open but not reading, one being read is both, and a closed one is
    // neither. The offset at counts the bytes already read.
    struct Entry {
        std::string bytes;
        bool open = false, reading = false;
        size_t at = 0;
    };
    std::map<int, Entry> entries;
    // Any nonzero value makes storeWrite refuse, while storeOpenWrite still succeeds and adds its
    // entry.
    int failWrites = 0;
    int reads = 0;
};
// Global because the callbacks receive no context pointer.
Store store;

// The key is one above the highest present: entries 1 and 3 give 4, an empty store gives 1.
int storeOpenWrite(int, int* key) {
    *key = store.entries.empty() ? 1 : store.entries.rbegin()->first + 1;
    store.entries[*key].open = true;
    return 0;
}
// An entry still open is refused, so a writer must close it first. Each opening reads from the
// start again.
int storeOpenRead(int key) {
    auto it = store.entries.find(key);
    if (it == store.entries.end() || it->second.open) return 565;
    it->second.open = it->second.reading = true;
    it->second.at = 0;
    return 0;
}
int storeClose(int key) {
    auto it = store.entries.find(key);
    if (it == store.entries.end() || !it->second.open) return 565;
    it->second.open = it->second.reading = false;
    return 0;
}
int storeWrite(int key, uint32_t n, const char* bytes) {
    if (store.failWrites) return 565;
    auto it = store.entries.find(key);
    if (it == store.entries.end() || !it->second.open || it->second.reading) return 565;
    it->second.bytes.append(bytes, n);
    return 0;
}
// A read is all or nothing: with 10 bytes held and 8 read, asking for 4 returns 1082, copies
// nothing and leaves the offset and the count alone.
int storeRead(int key, uint32_t n, char* buffer) {
    auto it = store.entries.find(key);
    if (it == store.entries.end() || !it->second.reading) return 565;
    if (it->second.at + n > it->second.bytes.size()) return 1082;
    std::copy_n(it->second.bytes.data() + it->second.at, n, buffer);
    it->second.at += n;
    ++store.reads;
    return 0;
}
int storeRemove(int key) { return store.entries.erase(key) ? 0 : 565; }

TEST_F(MarksTest, RollbackStoreIsWrittenReadAndEmptiedAtStop) {
    store = Store{};
    // The order matters: open for reading, close and remove share one signature, so swapping them
    // would still compile.
    pkx::DeltaCallbacks callbacks{storeOpenWrite, storeOpenRead, storeClose, storeWrite, storeRead, storeRemove};
    ASSERT_EQ(PK_DELTA_register_callbacks(&callbacks), 0);
    int m1 = mark();
    sheet();
    mark();
    mark();
    // One entry for each mark, even the last, which follows no change.
    EXPECT_EQ(store.entries.size(), 3u);
    EXPECT_EQ(store.entries.begin()->first, 1);
    go(m1);
    EXPECT_EQ(store.reads, 1);

    // A store that refuses makes no mark.
    int current = 0;
    atMark(&current);
    store.failWrites = 1;
    int pmark = -1;
    EXPECT_EQ(PK_PARTITION_make_pmark_2(partition, nullptr, &pmark), pkx::err::rollback_store);
    int after = 0;
    atMark(&after);
    EXPECT_EQ(after, current);
    // storeOpenWrite had already added a fourth entry, so three means the kernel called
    // storeRemove after the failed write.
    EXPECT_EQ(store.entries.size(), 3u) << "the refused entry is removed again";

    ASSERT_EQ(PK_SESSION_stop(), 0);
    EXPECT_TRUE(store.entries.empty());
    ASSERT_EQ(PK_SESSION_start(nullptr), 0);
}

TEST_F(MarksTest, DamagedRollbackRecordRefusesTheMoveAndChangesNothing) {
    store = Store{};
    pkx::DeltaCallbacks callbacks{storeOpenWrite, storeOpenRead, storeClose, storeWrite, storeRead, storeRemove};
    ASSERT_EQ(PK_DELTA_register_callbacks(&callbacks), 0);
    int a = mark();
    int s = sheet();
    mark();
    // The emptied store numbers from 1, so A's record has key 1. A read past the 10 bytes now
    // fails.
    store.entries[1].bytes.resize(10);  // the record of A
    pkx::PmarkGotoResults r;
    EXPECT_EQ(PK_PMARK_goto_2(a, nullptr, &r), pkx::err::rollback_store);
    EXPECT_EQ(bodies(), Tags{s});
}

}  // namespace
