// Face offset, face move, hollowing and face deletion: volumes of the results, tags
// kept, smooth edges, and a table of edits the geometry refuses, each leaving the
// partition at its mark.
#include "tests/kernel/editfixture.h"

#include <functional>
#include <numbers>

namespace kerneltest {
namespace {

// Edits faces of simple blocks and plates by offsetting, moving, hollowing and deleting, then
// compares the volume with one worked out by hand. The fixture's offset and move return the
// kernel's code and release its result record, so the same helpers serve edits that succeed and
// edits that must fail. Faces are picked by where their centre lies, before and after the edit,
// which shows whether a tag still names the same face. Tests that loop over cases set a mark
// first, either to roll back to it or to prove that nothing changed.
constexpr double kPi = std::numbers::pi;

class FaceEditTest : public EditTest {
protected:
    static int offset(std::vector<int> faceTags, double distance) {
        // Every face gets the same distance. Positive moves it along its outward normal and adds
        // material; negative takes material away.
        std::vector<double> offsets(faceTags.size(), distance);
        PK_TOPOL_local_r_t local;
        const int code = PK_FACE_offset_2(int(faceTags.size()), faceTags.data(), offsets.data(), 1e-8, nullptr, nullptr,
                                          &local);
        PK_TOPOL_local_r_f(&local);
        return code;
    }
    static int move(std::vector<int> faceTags, Point by) {
        int transf = 0;
        EXPECT_EQ(PK_TRANSF_create_translation(by.data(), &transf), 0);
        // The kernel wants one transform per face, so the same tag is repeated for each. It is
        // deleted once, after the call.
        std::vector<int> transfs(faceTags.size(), transf);
        PK_TOPOL_local_r_t local;
        const int code =
            PK_FACE_transform_2(int(faceTags.size()), faceTags.data(), transfs.data(), 1e-8, nullptr, nullptr, &local);
        PK_TOPOL_local_r_f(&local);
        PK_ENTITY_delete(1, &transf);
        return code;
    }
};

TEST_F(FaceEditTest, AnOffsetTopFaceAddsItsAreaTimesTheDistanceAndKeepsItsTag) {
    const int block = box(0.1, 0.08, 0.05);
    const int top = faceNear(block, {0.05, 0.04, 0.05});
    std::vector<int> before = faces(block);
    ASSERT_EQ(offset({top}, 0.002), 0);
    EXPECT_NEAR(amount(block), 0.1 * 0.08 * 0.052, 1e-12);
    std::vector<int> after = faces(block);
    // Sorted because only the set of tags matters here, not the order in which the kernel lists
    // them.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(faceNear(block, {0.05, 0.04, 0.052}), top);
    EXPECT_TRUE(valid(block));
}

TEST_F(FaceEditTest, AHoleFaceOffsetOutwardShrinksTheHole) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.04, 0.04, 0.01}, holes[3] = {0.02, 0.02, 0.005};
    int plate = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 1, holes, &plate), 0);
    const double before = amount(plate);
    // The hole's face is the one whose centre lies on the hole's axis.
    const int hole = faceNear(plate, {0.02, 0.02, 0.005});
    ASSERT_EQ(offset({hole}, 0.002), 0);
    // The outward normal of a hole's face points towards the hole's axis, so the radius falls from
    // 5 to 3 mm. The material gained is π x (25 - 9) square mm x 10 mm, about 503 cubic mm.
    EXPECT_NEAR(amount(plate) - before, kPi * (0.005 * 0.005 - 0.003 * 0.003) * 0.01, 1e-10);
    EXPECT_TRUE(valid(plate));
}

TEST_F(FaceEditTest, MovingATopFaceAddsOrTakesMaterialAndTheFaceKeepsItsTag) {
    for (double by : {0.005, -0.005}) {
        SCOPED_TRACE(by);
        // The mark is set before the block is built, so going back to it removes the block and the
        // next direction starts from an empty state.
        const int start = mark();
        const int block = box(0.1, 0.08, 0.05);
        const int top = faceNear(block, {0.05, 0.04, 0.05});
        ASSERT_EQ(move({top}, {0, 0, by}), 0);
        // Moving up gives 0.055 m of height and 0.00044 cubic metres; moving down gives 0.045 m
        // and 0.00036.
        EXPECT_NEAR(amount(block), 0.1 * 0.08 * (0.05 + by), 1e-12);
        EXPECT_TRUE(alive(top));
        EXPECT_EQ(faceNear(block, {0.05, 0.04, 0.05 + by}), top);
        EXPECT_EQ(faces(block).size(), 6u);
        go(start);
    }
}

TEST_F(FaceEditTest, HollowingWithTheTopOpenKeepsTheOuterSize) {
    const int block = box(0.1, 0.08, 0.05);
    const int top = faceNear(block, {0.05, 0.04, 0.05});
    const int bottom = faceNear(block, {0.05, 0.04, 0});
    ASSERT_EQ(hollow(block, {top}, 0.001), 0);
    // The walls grow inward. The cavity loses 1 mm on both sides in x and y, but only at the floor
    // in z because the top is open: 98 x 78 x 49 mm.
    EXPECT_NEAR(amount(block), 0.1 * 0.08 * 0.05 - 0.098 * 0.078 * 0.049, 1e-10);
    EXPECT_TRUE(alive(bottom));
    EXPECT_EQ(faces(block).size(), 11u) << "five outside, five inside and the rim";
    EXPECT_TRUE(valid(block));
}

TEST_F(FaceEditTest, EditsTheGeometryRefusesLeaveThePartitionAtItsMark) {
    const int block = box(0.1, 0.08, 0.05);
    const int top = faceNear(block, {0.05, 0.04, 0.05});
    const int side = faceNear(block, {0, 0.04, 0.025});
    struct Case {
        const char* what;
        // The edits are stored as callables so that each runs inside the loop, after its own mark.
        // The hollow and the offset both use 60 mm on a block 50 mm high.
        std::function<int()> edit;
    } cases[] = {
        {"hollow thicker than the part", [&] { return hollow(block, {top}, 0.06); }},
        {"deleting a box side", [&] { return PK_FACE_delete_2(1, &side, nullptr, nullptr); }},
        {"offsetting a face through the body", [&] { return offset({top}, -0.06); }},
        {"a dead face", [&] {
             const int dead = 999999;
             return PK_FACE_delete_2(1, &dead, nullptr, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh mark per case ties the check below to this edit alone. The volume is compared as
        // well, so the block itself is shown to be unchanged.
        mark();
        EXPECT_NE(c.edit(), 0);
        EXPECT_TRUE(atMark());
        EXPECT_NEAR(amount(block), 0.1 * 0.08 * 0.05, 1e-15);
    }
    // This reads the error left by the last case in the table, so the dead face has to stay last.
    EXPECT_EQ(lastError().code, pkx::err::not_a_tag);
}

// A 20 x 10 x 10 mm block with its right half 5 mm lower: the lower top offset up to
// the step, past it (the riser turns round) and down.
TEST_F(FaceEditTest, AnOffsetPastTheNeighboursStepTurnsTheRiserRound) {
    struct Case {
        double distance;  // millimetres
        int faces;
    } cases[] = {{7, 8}, {5, 6}, {2, 8}, {-3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const int start = mark();
        const int body = box(0.02, 0.01, 0.01);
        // The tool sticks out 1 mm past the block at the sides, the end and the top, so that none
        // of those faces coincide with the block's in the subtraction.
        cutBox(body, {0.01, -0.001, 0.005}, {0.011, 0.012, 0.006});
        const int lower = faceNear(body, {0.015, 0.005, 0.005});
        ASSERT_EQ(offset({lower}, c.distance / 1000), 0);
        // The left half stays at 1000 cubic mm and the right half is 100 square mm times its new
        // height. An offset of 7 gives 1000 + 1200 = 2200, and the factor turns cubic mm into
        // cubic metres.
        const double expected = (10 * 10 * 10 + 10 * 10 * (5 + c.distance)) * 1e-9;
        EXPECT_NEAR(amount(body), expected, expected * 1e-6);
        EXPECT_EQ(faces(body).size(), size_t(c.faces));
        // Flush with the upper top it merges into that older face.
        if (c.distance != 5) {
            EXPECT_TRUE(alive(lower)) << "the moved face keeps its tag";
        }
        EXPECT_TRUE(valid(body));
        go(start);
    }
}

}  // namespace
}  // namespace kerneltest
