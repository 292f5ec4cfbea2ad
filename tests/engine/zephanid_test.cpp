/*
 * Checks the two text forms of an id, its hash and the id of the element that owns it. Inputs
 * include 4294967295, the largest 32-bit value, to show that the fields are handled as unsigned.
 */
#include "engine/zephanid.h"

#include <gtest/gtest.h>

#include <unordered_set>

using zp::ZephanId;

TEST(ZephanId, TextForms) {
    struct Case {
        ZephanId id;
        const char* key;
        const char* ui;
    } cases[] = {
        {{7, 3, 0}, "7:3:0", "7-3-0"},
        {{9, 4294967295u, 1}, "9:4294967295:1", "9-4294967295-1"},
        {{255, 0, 4294967295u}, "255:0:4294967295", "255-0-4294967295"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.id.toStorageKey(), c.key);
        EXPECT_EQ(c.id.toUiIdentifier(), c.ui);
    }
}

TEST(ZephanId, HashFollowsTheMixingFormula) {
    for (ZephanId id : {ZephanId{7, 3, 0}, ZephanId{4, 17, 230}, ZephanId{13, 4294967295u, 3}}) {
        // Recomputes the hash in 64-bit arithmetic, where overflow wraps. The element is mixed in
        // before the topology; the other order would give different values.
        uint64_t h = id.type;
        h ^= uint64_t(id.elementId) + 0x9e3779b9ull + (h << 6) + (h >> 2);
        h ^= uint64_t(id.topologyId) + 0x9e3779b9ull + (h << 6) + (h >> 2);
        EXPECT_EQ(id.hash(), h);
        EXPECT_EQ(std::hash<ZephanId>{}(id), h);
    }
    // Ids equal only when all three fields are.
    std::unordered_set<ZephanId> set{{4, 12, 7}, {6, 12, 0}, {4, 12, 7}};
    // The third id repeats the first.
    EXPECT_EQ(set.size(), 2u);
}

TEST(ZephanId, OwnerElementId) {
    // Types 1, 2, 7 and 8 map to 7, and types 3, 4 and 6 to 6, with topology 0. Types 10 to 12
    // keep their type and lose only the topology; the remaining ones come back unchanged.
    struct Case {
        ZephanId in, out;
    } cases[] = {
        {{1, 5, 9}, {7, 5, 0}},   {{2, 5, 9}, {7, 5, 0}},   {{7, 5, 0}, {7, 5, 0}},     {{8, 5, 2}, {7, 5, 0}},
        {{3, 17, 1}, {6, 17, 0}}, {{4, 17, 230}, {6, 17, 0}}, {{6, 17, 0}, {6, 17, 0}},
        {{10, 5, 1}, {10, 5, 0}}, {{11, 5, 3}, {11, 5, 0}}, {{12, 5, 99}, {12, 5, 0}},
        {{0, 5, 9}, {0, 5, 9}},   {{5, 5, 9}, {5, 5, 9}},   {{9, 3, 7}, {9, 3, 7}},
        {{13, 4294967295u, 2}, {13, 4294967295u, 2}},       {{14, 1, 1}, {14, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(ZephanId::ownerElementId(c.in), c.out) << c.in.toStorageKey();
}
