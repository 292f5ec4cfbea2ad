// The move face tool on a 20 mm cube: the top face offset along its arrow, a face
// with a smooth neighbour moved together with it, and the commits that record nothing.
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/tools/faceoffsetinputmanager.h"
#include "tests/engine/tools/facetoolfixture.h"

namespace zp {
namespace {

// Pushes faces along their normal by a typed distance and checks the body before and after Return.
// Field 12 feeds the distance to the tool, which previews it without touching the model; Return
// then applies the last accepted distance to the faces selected at that moment. Distance and
// selection can therefore change separately, and several tests rely on that. The raised volume is
// the cube grown by 5 mm: 0.02 * 0.02 * 0.025 = 1e-5.
constexpr double kCube = 8e-6, kRaised = 1e-5;

class FaceOffsetToolTest : public test::FaceToolFixture {
protected:
    // Gives null when another input manager is active, as after a commit.
    std::shared_ptr<FaceOffsetInputManager> tool() const {
        return std::dynamic_pointer_cast<FaceOffsetInputManager>(engine().inputManager);
    }
};

TEST_F(FaceOffsetToolTest, TheTopFaceRisesAlongItsArrowAndUndoes) {
    auto cube = addCube();
    startTool(input_mode::MoveFace);
    ASSERT_TRUE(tool());
    select({face(cube, {0, 0, 1})});
    ASSERT_TRUE(tool()->arrow);
    // The arrow stands on the selected face, at the cube's top, and points along its outward
    // normal.
    EXPECT_NEAR(tool()->arrow->base().z, kSide, 1e-9);
    EXPECT_NEAR(tool()->arrow->axis().z, 1, 1e-12);
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 12");

    type(12, 0.005);
    // The typed distance shows in the preview only; the kernel body keeps its volume until Return.
    EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
    EXPECT_TRUE(previewShows(cube));
    EXPECT_FALSE(permanentShows(cube));
    // Zero keeps the last distance for the commit, and the arrow and its label show it.
    const float3 labelAt = bridge->temporary.tooltips.back().position;
    type(12, 0);
    // Compared exactly, because the earlier distance is kept as it was and not computed again.
    EXPECT_EQ(tool()->distance, 0.005);
    EXPECT_EQ(tool()->arrow->value()->value, 0.005);
    // One tooltip means that the label was replaced, not drawn a second time beside the old one.
    ASSERT_EQ(bridge->temporary.tooltips.size(), 1u);
    EXPECT_LT(simd::length(bridge->temporary.tooltips.back().position - labelAt), 1e-6f);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_NEAR(volume(cube->bodyTag), kRaised, 1e-12);
    // The drawing must reach the new top at 25 mm, not the old one at 20 mm.
    expectDrawnAsModelled(cube, kSide + 0.005);
    for (int round = 0; round < 2; ++round) {
        undo();
        EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
        redo();
        EXPECT_NEAR(volume(cube->bodyTag), kRaised, 1e-12);
    }
}

TEST_F(FaceOffsetToolTest, AFaceWithASmoothNeighbourMovesWithIt) {
    auto cube = addCube();
    // The fillet meets the top face tangentially, so raising the top alone would break the smooth
    // join.
    filletEdge(cube, frontTopEdge(cube), 0.002);
    startTool(input_mode::MoveFace);
    select({face(cube, {0, 0, 1})});
    type(12, 0.005);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    // Still seven faces: the fillet moved up with the top and was not swallowed.
    EXPECT_EQ(faceCount(cube->bodyTag), 7);
    // The filleted cube's 7.982832e-6 plus a 5 mm slab under the moved faces, 0.02 * 0.02 * 0.005
    // = 2e-6.
    EXPECT_NEAR(volume(cube->bodyTag), 9.982832e-6, 1e-12);
}

TEST_F(FaceOffsetToolTest, FacesOfTwoBodiesMoveAlongTheFirstFacesArrow) {
    auto first = addCube();
    auto second = addCube({0.05, 0, 0});
    startTool(input_mode::MoveFace);
    select({face(first, {0, 0, 1}), face(second, {0, 0, 1})});
    type(12, 0.005);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    // Both tops point the same way, so 5 mm along the first face's arrow raises each cube to 1e-5.
    EXPECT_NEAR(volume(first->bodyTag), kRaised, 1e-12);
    EXPECT_NEAR(volume(second->bodyTag), kRaised, 1e-12);
    undo();
    EXPECT_NEAR(volume(first->bodyTag), kCube, 1e-12);
    EXPECT_NEAR(volume(second->bodyTag), kCube, 1e-12);
}

TEST_F(FaceOffsetToolTest, ADistanceTheNewFacesCannotTakeRecordsNothing) {
    auto cube = addCube();
    // Only 2 mm thick, so lowering its top by 5 mm would pass through its bottom.
    auto plate = addBox({0.05, 0, 0}, {kSide, kSide, 0.002});
    startTool(input_mode::MoveFace);
    select({face(cube, {0, 0, 1})});
    // The cube can take this, shrinking from 20 mm to 15 mm, so the tool accepts the distance
    // while the cube is selected.
    type(12, -0.005);
    ASSERT_EQ(tool()->distance, -0.005);
    // The commit applies the last good distance to the faces chosen since: too deep for the plate.
    select({face(plate, {0, 0, 1})});
    pressReturn();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(recorded(), 0u);
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Modelling operation impossible\"");
    EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
    // The plate keeps its full 8e-7, so the refused offset left no partial change.
    EXPECT_NEAR(volume(plate->bodyTag), kSide * kSide * 0.002, 1e-12);
    expectDrawnAsModelled(cube, kSide);
    expectDrawnAsModelled(plate, 0.002);
}

// Commits that record nothing: the cube is drawn as the model has it.
enum class Before { Nothing, RemoveFaces };
struct MoveNothingCase {
    const char* name;
    Before before;
};

class FaceOffsetNothingRecordedTest : public test::FaceToolFixture,
                                      public ::testing::WithParamInterface<MoveNothingCase> {};

TEST_P(FaceOffsetNothingRecordedTest, TheCubeStaysAsItWas) {
    const auto c = GetParam();
    auto cube = addCube();
    startTool(input_mode::MoveFace);
    select({face(cube, {0, 0, 1})});
    // Without a typed distance there is a face but no motion. In the other case there is a
    // distance but, after the empty selection below, no face.
    if (c.before != Before::Nothing) type(12, 0.005);
    if (c.before == Before::RemoveFaces) select({});
    pressReturn();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(recorded(), 0u);
    EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
    // The cube may have been moved to the preview layer, so it has to be drawn again from the
    // unchanged model.
    expectDrawnAsModelled(cube, kSide);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaceOffsetNothingRecordedTest,
                         ::testing::Values(MoveNothingCase{"NoDistance", Before::Nothing},
                                           MoveNothingCase{"EveryFaceRemovedAfterAPreview", Before::RemoveFaces}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(FaceOffsetToolTest, TheLowerTopOfAStepRisesPastTheUpperOne) {
    // 20 mm L block: the lower top at 10 mm over x > 10 mm, raised 14 mm to 24 mm, so
    // the riser between the tops turns round.
    auto step = addLBlock({0, 0, 0}, kSide);
    ZephanId lower;
    {
        // Held for the direct kernel look-ups below; the block ends before the tool starts.
        KernelHold hold;
        // Higher than any face of the block, so the first upward face always replaces it.
        double lowest = 1e9;
        for (int f : parasolid::bodyFaces(step->bodyTag)) {
            auto plane = parasolid::getPlanarFaceWorkplane(uint32_t(f));
            // Keeps flat faces within about 2.6 degrees of straight up, which drops the sides and
            // the underside. Without this the bottom at z = 0 would win as the lowest.
            if (!plane || simd::dot(plane->normal, double3{0, 0, 1}) < 0.999) continue;
            // Of the two tops, at 20 mm and 10 mm, the one at 10 mm remains.
            if (plane->origin.z < lowest) lowest = plane->origin.z, lower = {ZephanId::Type::Face, step->zephanId.elementId, uint32_t(f)};
        }
    }
    startTool(input_mode::MoveFace);
    ASSERT_TRUE(tool());
    select({lower});
    type(12, 0.014);
    // An actual message is sent in quotes, so a call without a quote means that the preview was
    // accepted.
    EXPECT_EQ(lastError().find('"'), std::string::npos) << lastError();
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    // The untouched half is 4e-6 and the raised half, now 24 mm high, is 4.8e-6, together 8.8e-6.
    // The tolerance is relative, one part in a million.
    const double expected = 0.01 * 0.02 * 0.02 + 0.01 * 0.02 * 0.024;
    EXPECT_NEAR(volume(step->bodyTag), expected, expected * 1e-6);
}

}  // namespace
}  // namespace zp
