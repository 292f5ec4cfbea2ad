/*
 * Checks which queued writes survive when later ones replace them. Writes are pushed in order, and
 * the remaining queue is read back as text and compared. A table covers small mixes of kinds on
 * one or two keys; a large batch then repeats the rule over many rows and looks at the first entry
 * and at clearing.
 */
#include "engine/pendingwrites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zp::PendingWrite;
using zp::PendingWrites;
using Kind = PendingWrite::Kind;

namespace {

// Flattens the queue to key=text in queue order. The kind is left out, so a removal shows as a key
// with nothing after the sign.
std::vector<std::string> queued(PendingWrites const& writes) {
    std::vector<std::string> seen;
    writes.each([&](PendingWrite const& w) {
        seen.push_back(w.key + "=" + w.text);
        // Returning true keeps the walk going to the next write.
        return true;
    });
    return seen;
}

struct Case {
    const char* name;
    std::vector<PendingWrite> pushed;
    std::vector<std::string> kept;
};

TEST(PendingWrites, AWholeRowOrItsRemovalSupersedesThatRowsEarlierWritesAndAPropertyItsEarlierValue) {
    const std::vector<Case> cases{
        {"row twice", {{Kind::Element, "6:1:0", "a"}, {Kind::Element, "6:1:0", "b"}}, {"6:1:0=b"}},
        {"visibility adds to the row", {{Kind::Element, "6:1:0", "a"}, {Kind::Visibility, "6:1:0", "v"}},
         {"6:1:0=a", "6:1:0=v"}},
        {"row over visibility", {{Kind::Visibility, "6:1:0", "v"}, {Kind::Element, "6:1:0", "b"}}, {"6:1:0=b"}},
        {"removal over both", {{Kind::Element, "6:1:0", "a"}, {Kind::Visibility, "6:1:0", "v"}, {Kind::Erase, "6:1:0", ""}},
         {"6:1:0="}},
        {"other rows keep their order",
         {{Kind::Element, "6:1:0", "a"}, {Kind::Element, "6:2:0", "b"}, {Kind::Element, "6:1:0", "c"}},
         {"6:2:0=b", "6:1:0=c"}},
        {"a property and a row of one key are apart",
         {{Kind::Property, "k", "p1"}, {Kind::Element, "k", "r"}, {Kind::Property, "k", "p2"}}, {"k=r", "k=p2"}},
    };
    for (Case const& c : cases) {
        PendingWrites writes;
        for (PendingWrite const& w : c.pushed) writes.push(w);
        EXPECT_EQ(queued(writes), c.kept) << c.name;
        EXPECT_EQ(writes.size(), c.kept.size()) << c.name;
    }
}

TEST(PendingWrites, ABatchOfManyRowsWrittenAgainKeepsEachRowsLastWriteInOrder) {
    PendingWrites writes;
    constexpr int rows = 5000;
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < rows; ++i) writes.push({Kind::Element, std::to_string(i), std::to_string(pass)});
    // The removal replaces row 7's last write and goes to the end, so the size stays 5000.
    writes.push({Kind::Erase, "7", ""});
    ASSERT_EQ(writes.size(), std::size_t(rows));
    const auto kept = queued(writes);
    EXPECT_EQ(kept.front(), "0=2");
    // The last row's write now sits just before the removal.
    EXPECT_EQ(kept[rows - 2], std::to_string(rows - 1) + "=2");
    EXPECT_EQ(kept.back(), "7=");
    EXPECT_EQ(writes.first()->key, "0");
    writes.clear();
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(writes.first(), nullptr);
}

}  // namespace
