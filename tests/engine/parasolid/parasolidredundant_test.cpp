// Redundant-topology clean-up: faces on one surface merge, no entity gives false.
#include "engine/parasolid/parasolidredundant.h"
#include "kernel/pk.h"
#include "tests/support/enginefixture.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

using RedundantTopologyTest = test::EngineFixture;

// Unites two touching blocks and checks that the clean-up merges the faces the union left split,
// changes nothing when run again, and refuses a tag that names no entity. The clean-up works on
// the body in place, so this count is taken on the same tag before and after.
int faceCount(int body) {
    int n = 0;
    int* faces = nullptr;
    EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
    PK_MEMORY_free(faces);
    return n;
}

TEST_F(RedundantTopologyTest, TwoAbuttingBlocksUnitedBecomeOneSixFacedBlock) {
    const double a[3] = {0, 0, 0}, b[3] = {0.1, 0, 0}, size[3] = {0.1, 0.1, 0.1};
    int left = 0, right = 0;
    ASSERT_EQ(PKX_BODY_create_box(a, size, &left), 0);
    ASSERT_EQ(PKX_BODY_create_box(b, size, &right), 0);
    int n = 0;
    int* bodies = nullptr;
    ASSERT_EQ(PK_BODY_unite_bodies(left, 1, &right, &n, &bodies), 0);
    PK_MEMORY_free(bodies);
    ASSERT_EQ(n, 1);
    // Two blocks have 12 faces and lose the two that touch. The four pairs of coplanar faces
    // beside the joint then merge, so 10 becomes 6.
    ASSERT_EQ(faceCount(left), 10);  // the shared wall leaves split faces behind

    EXPECT_TRUE(parasolid::deleteRedundantTopology(left));
    EXPECT_EQ(faceCount(left), 6);
    // Having nothing to merge is still a success.
    EXPECT_TRUE(parasolid::deleteRedundantTopology(left));  // nothing left to merge
    EXPECT_EQ(faceCount(left), 6);
}

TEST_F(RedundantTopologyTest, ATagThatIsNoEntityGivesFalse) {
    EXPECT_FALSE(parasolid::deleteRedundantTopology(0));
    EXPECT_FALSE(parasolid::deleteRedundantTopology(987654321));
}

}  // namespace
}  // namespace zp
