// The flat table from a body's sub-entity tags to their places: it answers as a map
// would through growth, erasure and reuse of erased slots.
#include "kernel/records.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using mk::Kind;
using mk::SubRef;
using mk::SubTagIndex;

void expectSame(const SubTagIndex& index, const std::map<int, SubRef>& model) {
    EXPECT_EQ(index.size(), model.size());
    size_t seen = 0;
    for (const auto& [tag, ref] : index) {
        ASSERT_TRUE(model.count(tag)) << tag;
        EXPECT_EQ(ref.index, model.at(tag).index) << tag;
        EXPECT_EQ(ref.kind, model.at(tag).kind) << tag;
        ++seen;
    }
    EXPECT_EQ(seen, model.size());
    for (const auto& [tag, ref] : model) {
        ASSERT_TRUE(index.contains(tag)) << tag;
        EXPECT_EQ(index.at(tag).index, ref.index);
        EXPECT_EQ(index.find(tag)->second.index, ref.index);
    }
}

// Runs of consecutive tags (as a body is tagged) and scattered ones (as tags survive
// operations), some erased and given again, grow the table past many sizes.
TEST(SubTagIndexTest, AnswersAsAMapThroughGrowthAndErasure) {
    SubTagIndex index;
    std::map<int, SubRef> model;
    for (int i = 1; i <= 3000; ++i) {
        const int tag = i <= 2000 ? 100 + i : 7919 * i;
        const SubRef ref{i % 3 ? Kind::face : Kind::edge, i};
        EXPECT_TRUE(index.emplace(tag, ref));
        model.emplace(tag, ref);
    }
    EXPECT_FALSE(index.emplace(101, SubRef{Kind::vertex, 99}));
    EXPECT_EQ(index.at(101).index, 1);
    expectSame(index, model);

    for (int i = 1; i <= 3000; i += 2) {
        const int tag = i <= 2000 ? 100 + i : 7919 * i;
        EXPECT_EQ(index.erase(tag), 1u);
        model.erase(tag);
    }
    EXPECT_EQ(index.erase(101), 0u);
    EXPECT_FALSE(index.contains(101));
    EXPECT_EQ(index.find(101), index.end());
    EXPECT_EQ(index.count(101), 0u);
    EXPECT_THROW(index.at(101), std::out_of_range);
    expectSame(index, model);

    // Erased slots are used again and a tag's place can be rewritten.
    for (int tag = 101; tag <= 2100; tag += 2) {
        index[tag] = SubRef{Kind::vertex, tag};
        model[tag] = SubRef{Kind::vertex, tag};
    }
    index[102] = SubRef{Kind::loop, 5};
    model[102] = SubRef{Kind::loop, 5};
    expectSame(index, model);

    const SubTagIndex copy = index;
    expectSame(copy, model);
}

TEST(SubTagIndexTest, AnEmptyTableFindsNothing) {
    SubTagIndex index;
    EXPECT_TRUE(index.empty());
    EXPECT_FALSE(index.contains(1));
    EXPECT_FALSE(index.contains(0));
    EXPECT_EQ(index.begin(), index.end());
    EXPECT_EQ(index.erase(1), 0u);
    index.reserve(100);
    EXPECT_FALSE(index.contains(1));
    EXPECT_EQ(index.begin(), index.end());
}

}  // namespace
