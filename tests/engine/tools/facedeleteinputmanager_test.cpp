// The delete faces tool on a 20 mm cube: a fillet face heals back to the cube in
// one undoable command; faces that cannot go, or no faces, record nothing and say so.
#include "engine/tools/facedeleteinputmanager.h"
#include "tests/engine/tools/facetoolfixture.h"

namespace zp {
namespace {

// Runs a face-removing tool from selection to Return and judges the outcome by face count, volume,
// undo entries and what is drawn. Selecting only moves the body into the preview layer; the model
// changes on Return, which also ends the mode. A commit is all or nothing across bodies: it either
// makes one undo entry or restores each body and reports an error. The two volumes are the plain
// cube and the cube with one 2 mm fillet.
constexpr double kCube = 8e-6, kFilleted = 7.982832e-6;

class FaceDeleteToolTest : public test::FaceToolFixture {
protected:
    // Gives null once Return has ended the mode, so tests call it before committing.
    std::shared_ptr<FaceDeleteInputManager> tool() const {
        return std::dynamic_pointer_cast<FaceDeleteInputManager>(engine().inputManager);
    }
};

TEST_F(FaceDeleteToolTest, AFilletFaceHealsBackToTheCubeAsOneCommand) {
    auto cube = addCube();
    // A fillet of radius r along an edge of length L removes (1 - pi/4) r² L: 0.2146 * 4e-6 * 0.02
    // = 1.717e-8, and 8e-6 less that is 7.982832e-6.
    filletEdge(cube, frontTopEdge(cube), 0.002);
    ASSERT_EQ(faceCount(cube->bodyTag), 7);
    startTool(input_mode::DeleteFace);
    ASSERT_TRUE(tool());
    // The empty check comes first because back() on an empty list is undefined.
    EXPECT_TRUE(bridge->callsStartingWith("showInputPanel").empty() ||
                bridge->callsStartingWith("showInputPanel").back() == "showInputPanel 0 fields 0");

    select({curvedFace(cube)});
    // Shown from the preview layer, still unchanged.
    EXPECT_TRUE(previewShows(cube));
    EXPECT_FALSE(permanentShows(cube));
    EXPECT_NEAR(volume(cube->bodyTag), kFilleted, 1e-12);

    pressReturn();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    ASSERT_EQ(recorded(), 1u);
    EXPECT_EQ(faceCount(cube->bodyTag), 6);
    EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
    expectDrawnAsModelled(cube, kSide);
    // The second round shows that a redo leaves a state that can be undone again.
    for (int round = 0; round < 2; ++round) {
        undo();
        EXPECT_EQ(faceCount(cube->bodyTag), 7);
        EXPECT_NEAR(volume(cube->bodyTag), kFilleted, 1e-12);
        redo();
        EXPECT_EQ(faceCount(cube->bodyTag), 6);
        EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
    }
}

TEST_F(FaceDeleteToolTest, FacesOfTwoBodiesGoInOneCommand) {
    auto first = addCube();
    auto second = addCube({0.05, 0, 0});
    filletEdge(first, frontTopEdge(first), 0.002);
    filletEdge(second, frontTopEdge(second), 0.002);
    startTool(input_mode::DeleteFace);
    select({curvedFace(first), curvedFace(second)});
    // Two faces on two bodies make two targets, one for each body.
    ASSERT_EQ(tool()->targets.size(), 2u);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_EQ(faceCount(first->bodyTag), 6);
    EXPECT_EQ(faceCount(second->bodyTag), 6);
    // A single undo has to bring both fillets back, as they were removed in one entry.
    undo();
    EXPECT_EQ(faceCount(first->bodyTag), 7);
    EXPECT_EQ(faceCount(second->bodyTag), 7);
}

TEST_F(FaceDeleteToolTest, ARefusalOnTheSecondBodyRestoresTheFirst) {
    auto filleted = addCube();
    auto plain = addCube({0.05, 0, 0});
    filletEdge(filleted, frontTopEdge(filleted), 0.002);
    startTool(input_mode::DeleteFace);
    // The order matters: the fillet can heal and comes first, so there is a finished change to
    // roll back. The plain cube's side cannot go, because the four faces around it are parallel in
    // pairs and never close the gap when extended.
    select({curvedFace(filleted), face(plain, {1, 0, 0})});
    ASSERT_EQ(tool()->targets.size(), 2u);
    pressReturn();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(recorded(), 0u);
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Modelling operation impossible\"");
    EXPECT_EQ(faceCount(filleted->bodyTag), 7);
    // The fillet is back with its exact volume, so the first body was restored and not merely left
    // out of the undo list.
    EXPECT_NEAR(volume(filleted->bodyTag), kFilleted, 1e-12);
    EXPECT_NEAR(volume(plain->bodyTag), kCube, 1e-12);
    expectDrawnAsModelled(filleted, kSide);
    expectDrawnAsModelled(plain, kSide);
}

// Commits that record nothing: each leaves the tool with its message and the cube as it was.
enum class Pick { Nothing, Side, Fillet };
struct NothingRecordedCase {
    const char* name;
    Pick pick;
};

class FaceDeleteNothingRecordedTest : public test::FaceToolFixture,
                                      public ::testing::WithParamInterface<NothingRecordedCase> {};

TEST_P(FaceDeleteNothingRecordedTest, TheMessageStaysAndTheCubeIsDrawnAsItIs) {
    const auto c = GetParam();
    auto cube = addCube();
    if (c.pick == Pick::Fillet) filletEdge(cube, frontTopEdge(cube), 0.002);
    // Measured before the tool starts, so the same checks serve whatever shape the case prepares.
    const int faces = faceCount(cube->bodyTag);
    const double before = volume(cube->bodyTag);
    startTool(input_mode::DeleteFace);
    if (c.pick == Pick::Side) select({face(cube, {1, 0, 0})});
    if (c.pick == Pick::Fillet) select({curvedFace(cube)});
    pressReturn();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(recorded(), 0u);
    // The message is expected even when no face was picked: an empty commit is reported, not
    // silently ignored.
    EXPECT_EQ(lastError(), "setUIErrorMessage \"Modelling operation impossible\"");
    EXPECT_EQ(faceCount(cube->bodyTag), faces);
    EXPECT_NEAR(volume(cube->bodyTag), before, 1e-12);
    expectDrawnAsModelled(cube, kSide);
}

// The lambda makes the case name part of the test name, so names must hold only characters
// GoogleTest accepts, without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, FaceDeleteNothingRecordedTest,
                         ::testing::Values(NothingRecordedCase{"NoFace", Pick::Nothing},
                                           NothingRecordedCase{"ASideOfThePlainCube", Pick::Side}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zp
