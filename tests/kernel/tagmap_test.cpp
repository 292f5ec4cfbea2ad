// The session's tag table as tags come and go: a sweep erases what its predicate
// names, and a table whose live tags stay few stays small however many pass through.
#include "kernel/tagmap.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Info {
    int top = 0;
};

TEST(TagMapTest, ASweepErasesWhatItNamesAndKeepsTheRest) {
    mk::TagMap<Info> table;
    std::map<int, int> model;
    for (int tag = 1; tag <= 5000; ++tag) {
        table[tag] = Info{tag % 7};
        model[tag] = tag % 7;
    }
    const size_t erased = table.eraseIf([](int tag, const Info& info) { return info.top != 0 && tag > 10; });
    EXPECT_EQ(erased, std::erase_if(model, [](const auto& e) { return e.second != 0 && e.first > 10; }));
    ASSERT_EQ(table.size(), model.size());
    for (const auto& [tag, top] : model) {
        ASSERT_NE(table.get(tag), nullptr) << tag;
        EXPECT_EQ(table.get(tag)->top, top);
    }
    size_t seen = 0;
    for (const auto& [tag, info] : table) {
        EXPECT_TRUE(model.count(tag)) << tag;
        ++seen;
    }
    EXPECT_EQ(seen, model.size());
    EXPECT_EQ(table.get(11), nullptr);
    // Packed after the sweep: room for what is left, not for the 5000.
    EXPECT_LE(table.capacity(), 4 * model.size());
    table.get(7)->top = 42;
    EXPECT_EQ(table.at(7).top, 42);
}

// Bodies made and let go over a long session: each takes a run of new tags and the
// sweeps or single erasures drop the old ones. The table must not double at each
// fill because of slots erased earlier, nor shrink when asked for room.
TEST(TagMapTest, StaysAsLargeAsItsLiveTagsNeedThroughChurn) {
    for (bool sweeps : {false, true}) {
        mk::TagMap<Info> table;
        int next = 1;
        size_t largest = 0;
        for (int body = 0; body < 400; ++body) {
            table.reserve(table.size() + 1000);
            for (int i = 0; i < 1000; ++i) table[next++] = Info{body};
            const int oldest = body - 3;  // three bodies live at a time
            if (sweeps) {
                table.eraseIf([&](int, const Info& info) { return info.top <= oldest; });
            } else {
                for (int tag = std::max(1, next - 4000); tag < next - 3000; ++tag) EXPECT_EQ(table.erase(tag), 1u);
            }
            largest = std::max(largest, table.capacity());
            ASSERT_EQ(table.size(), size_t(std::min(body + 1, 3) * 1000)) << body;
        }
        EXPECT_LE(largest, 16384u) << (sweeps ? "sweeps" : "erasures");
        const size_t before = table.capacity();
        table.reserve(10);
        EXPECT_EQ(table.capacity(), before);
        EXPECT_EQ(table.get(next - 1)->top, 399);
        table.clear();
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(table.get(next - 1), nullptr);
    }
}

}  // namespace
