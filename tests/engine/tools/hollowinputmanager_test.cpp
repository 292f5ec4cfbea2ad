// The hollow tool on a 20 mm cube open at the top: the arrow and the "Size" field,
// previews that keep the last good shell when the kernel refuses a thickness, and a
// commit of the last good thickness as one undoable command.
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/tools/hollowinputmanager.h"
#include "kernel/pk.h"
#include "tests/engine/tools/facetoolfixture.h"

#include <numbers>

namespace zp {
namespace {

constexpr double kCube = 8e-6, kShell1mm = 1.844e-6;
const std::string kImpossible = "setUIErrorMessage \"Modelling operation impossible\"";

class HollowToolTest : public test::FaceToolFixture {
protected:
    void SetUp() override {
        FaceToolFixture::SetUp();
        cube = addCube();
    }
    // Bodies are added before the tool starts: its start mark would drop later ones.
    void start() {
        startTool(input_mode::Hollow);
        ASSERT_TRUE(tool());
    }
    std::shared_ptr<HollowInputManager> tool() const {
        return std::dynamic_pointer_cast<HollowInputManager>(engine().inputManager);
    }
    // Chamfers every edge of the body's top face, equal distances.
    void bevelTop(std::shared_ptr<ParasolidBodyElement> const& body, double distance) {
        engine().database->perform([&](std::shared_ptr<Database> const&) {
            KernelHold hold;
            std::vector<ZephanId> topEdges;
            const ZephanId top = face(body, {0, 0, 1});
            for (int e : parasolid::faceEdges(int(top.topologyId)))
                topEdges.emplace_back(ZephanId::Type::Edge, body->zephanId.elementId, uint32_t(e));
            EXPECT_FALSE(body->blendOrChamferBody(topEdges, true, distance, false, false));
        });
    }
    std::shared_ptr<ParasolidBodyElement> cube;
};

TEST_F(HollowToolTest, TheTopFaceOpensAShellThatUndoesAndRedoes) {
    start();
    EXPECT_FALSE(tool()->arrow);
    select({face(cube, {0, 0, 1})});
    ASSERT_TRUE(tool()->arrow);
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 10");
    EXPECT_NE(bridge->callsStartingWith("showInputPanel").back().find("fields 1"), std::string::npos);
    // On the top face's first edge, pointing across it into the face.
    const double3 base = tool()->arrow->base(), axis = tool()->arrow->axis();
    EXPECT_NEAR(base.z, kSide, 1e-9);
    EXPECT_NEAR(axis.z, 0, 1e-9);
    EXPECT_NEAR(simd::length(axis), 1, 1e-9);

    type(10, 0.001);
    EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);  // the preview leaves the model alone
    EXPECT_TRUE(previewShows(cube));
    EXPECT_FALSE(permanentShows(cube));
    EXPECT_EQ(lastError(), "") << "nothing to say, nothing to take away";

    pressReturn();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    ASSERT_EQ(recorded(), 1u);
    EXPECT_NEAR(volume(cube->bodyTag), kShell1mm, 1e-12);
    expectDrawnAsModelled(cube, kSide);  // the outer 20 mm kept
    for (int round = 0; round < 2; ++round) {
        undo();
        EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
        redo();
        EXPECT_NEAR(volume(cube->bodyTag), kShell1mm, 1e-12);
    }
}

TEST_F(HollowToolTest, ATooThickWallKeepsThePreviewUntilAGoodOneClearsTheMessage) {
    start();
    select({face(cube, {0, 0, 1})});
    type(10, 0.001);
    const auto shell = bridge->temporary.triangles.size();
    ASSERT_EQ(bridge->temporary.tooltips.size(), 1u);
    const float3 labelAtGood = bridge->temporary.tooltips.back().position;
    type(10, 0.015);
    EXPECT_EQ(lastError(), kImpossible);
    EXPECT_EQ(tool()->size, 0.001);
    EXPECT_EQ(bridge->temporary.triangles.size(), shell);
    // The arrow and its label stay at the thickness in force, also after a typed zero.
    ASSERT_EQ(bridge->temporary.tooltips.size(), 1u);
    EXPECT_LT(simd::length(bridge->temporary.tooltips.back().position - labelAtGood), 1e-6f);
    EXPECT_EQ(tool()->arrow->value()->value, 0.001);
    type(10, 0);
    EXPECT_EQ(tool()->arrow->value()->value, 0.001);
    EXPECT_LT(simd::length(bridge->temporary.tooltips.back().position - labelAtGood), 1e-6f);
    type(10, 0.002);
    EXPECT_EQ(lastError(), "setUIErrorMessage none");
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_NEAR(volume(cube->bodyTag), kCube - 0.016 * 0.016 * 0.018, 1e-12);
}

TEST_F(HollowToolTest, OneFaceOnEachOfTwoBodiesHollowsBothInOneCommand) {
    auto other = addCube({0.05, 0, 0});
    start();
    select({face(cube, {0, 0, 1}), face(other, {0, 0, 1})});
    ASSERT_EQ(tool()->targets.size(), 2u);
    type(10, 0.001);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_NEAR(volume(cube->bodyTag), kShell1mm, 1e-12);
    EXPECT_NEAR(volume(other->bodyTag), kShell1mm, 1e-12);
    undo();
    EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
    EXPECT_NEAR(volume(other->bodyTag), kCube, 1e-12);
}

TEST_F(HollowToolTest, ANegativeThicknessReachesTheKernelAsTyped) {
    start();
    select({face(cube, {0, 0, 1})});
    type(10, -0.001);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    // The wall grows outwards round the cube's room: more than the inward shell,
    // at most the sharp-cornered 22 x 22 x 21 mm box less the room.
    const double v = volume(cube->bodyTag);
    EXPECT_GT(v, kShell1mm + 2e-7);
    EXPECT_LE(v, 0.022 * 0.022 * 0.021 - kCube + 1e-12);
}

TEST_F(HollowToolTest, DeselectingEveryFaceBeforeAPreviewRemovesTheArrowAndThePanel) {
    start();
    select({face(cube, {0, 0, 1})});
    ASSERT_TRUE(tool()->arrow);
    select({});
    EXPECT_FALSE(tool()->arrow);
    EXPECT_TRUE(tool()->manipulators.empty());
    EXPECT_EQ(bridge->callsStartingWith("showInputPanel").back(), "showInputPanel 0 fields 0");
}

// The field comes as soon as there are faces to open; a Return that makes no shell ends
// the tool as any commit does, and the message that stays says what was missing.
TEST_F(HollowToolTest, AReturnThatMakesNoShellSaysWhy) {
    struct Case {
        const char* what;
        bool wholeBody;
        bool field;
        std::string message;
    };
    const Case cases[] = {
        {"the whole body selected", true, false, "setUIErrorMessage \"select faces to hollow\""},
        {"a face and no thickness", false, true, "setUIErrorMessage \"type the wall thickness\""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        engine().selection->clear();
        if (c.wholeBody) engine().selection->select(cube->zephanId, false);
        const size_t panelsBefore = bridge->callsStartingWith("showInputPanel").size();
        start();
        if (!c.wholeBody) select({face(cube, {0, 0, 1})});
        const auto panels = bridge->callsStartingWith("showInputPanel");
        const bool fieldShown = std::any_of(panels.begin() + std::ptrdiff_t(panelsBefore), panels.end(),
                                            [](auto const& call) { return call.find("fields 1") != std::string::npos; });
        EXPECT_EQ(fieldShown, c.field);
        pressReturn();
        EXPECT_EQ(engine().inputMode, input_mode::Default);
        EXPECT_EQ(recorded(), 0u);
        EXPECT_EQ(lastError(), c.message);
        EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
    }
}

// A sphere whose one face has no edge to put the arrow on: the arrow stands on the
// face, pointing into the ball, and the field shows as on any other face.
TEST_F(HollowToolTest, AFaceWithoutAnEdgeStillGetsTheArrowAndTheField) {
    const double centre[3] = {0.06, 0, 0.01}, radius = 0.01;
    int tag = 0;
    ASSERT_EQ(PKX_BODY_create_sphere(centre, radius, &tag), 0);
    auto ball = std::make_shared<ParasolidBodyElement>(tag);
    addElement(ball);
    std::vector<int> faces;
    {
        KernelHold hold;
        faces = parasolid::bodyFaces(tag);
    }
    ASSERT_EQ(faces.size(), 1u);
    start();
    const size_t panelsBefore = bridge->callsStartingWith("showInputPanel").size();
    select({ZephanId{ZephanId::Type::Face, ball->zephanId.elementId, uint32_t(faces[0])}});
    const auto panels = bridge->callsStartingWith("showInputPanel");
    ASSERT_GT(panels.size(), panelsBefore);
    EXPECT_NE(panels.back().find("fields 1"), std::string::npos);
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 10");
    ASSERT_TRUE(tool()->arrow);
    const double3 middle{centre[0], centre[1], centre[2]};
    const double3 base = tool()->arrow->base(), axis = tool()->arrow->axis();
    EXPECT_NEAR(simd::length(base - middle), radius, 1e-6) << "on the sphere";
    EXPECT_NEAR(simd::dot(axis, simd::normalize(base - middle)), -1, 1e-6) << "into the ball";
}

// Commits that record nothing: the cube stays whole and is drawn as the model has it.
struct HollowNothingCase {
    const char* name;
    double thickness;
    bool failKernel;
    bool message;
};

class HollowNothingRecordedTest : public test::FaceToolFixture,
                                  public ::testing::WithParamInterface<HollowNothingCase> {};

TEST_P(HollowNothingRecordedTest, TheCubeStaysWhole) {
    const auto c = GetParam();
    auto cube = addCube();
    startTool(input_mode::Hollow);
    select({face(cube, {0, 0, 1})});
    type(10, c.thickness);
    if (c.failKernel) failNextKernelCall();
    pressReturn();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(recorded(), 0u);
    EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
    expectDrawnAsModelled(cube, kSide);
    if (c.message) {
        EXPECT_EQ(lastError(), kImpossible);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HollowNothingRecordedTest,
                         ::testing::Values(HollowNothingCase{"BelowTheZeroThreshold", 5e-9, false, false},
                                           HollowNothingCase{"ARefusedFirstValue", 0.015, false, false},
                                           HollowNothingCase{"AKernelFailureAtCommit", 0.001, true, true}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(HollowToolTest, ABlockWithARoundAndABevelledTopOpensOnItsSide) {
    // 10 mm, one vertical edge rounded by 1 mm, the top's edges bevelled by 0.5 mm.
    auto block = addBox({0.05, 0, 0}, {0.01, 0.01, 0.01});
    filletEdge(block, edge(block, [](double3 p) { return std::abs(p.x - 0.06) < 1e-9 && std::abs(p.y - 0.01) < 1e-9; }),
               0.001);
    bevelTop(block, 0.0005);
    const double solid = volume(block->bodyTag);
    start();
    select({face(block, {0, -1, 0})});
    type(10, 0.0005);
    EXPECT_NE(lastError(), kImpossible);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_LT(volume(block->bodyTag), solid / 2);
}


TEST_F(HollowToolTest, ABracketWithA2mmRoundHollowsAt2mmAndALittleMore) {
    // 20 x 10 x 20 mm, the back right vertical edge rounded at 2 mm, opened at the front:
    // the inner corner comes out sharp.
    const double walls[] = {0.002, 0.0022};
    const double solid = 0.02 * 0.01 * 0.02 - (1 - std::numbers::pi / 4) * 4e-6 * 0.02;
    std::vector<std::shared_ptr<ParasolidBodyElement>> brackets;
    for (double x : {0.05, 0.1}) {
        auto bracket = addBox({x, 0, 0}, {0.02, 0.01, 0.02});
        filletEdge(bracket,
                   edge(bracket, [x](double3 p) { return std::abs(p.x - x - 0.02) < 1e-9 && std::abs(p.y - 0.01) < 1e-9; }),
                   0.002);
        ASSERT_NEAR(volume(bracket->bodyTag), solid, 1e-15);
        brackets.push_back(bracket);
    }
    for (size_t i = 0; i < brackets.size(); ++i) {
        SCOPED_TRACE(walls[i]);
        start();
        select({face(brackets[i], {0, -1, 0})});
        type(10, walls[i]);
        EXPECT_NE(lastError(), kImpossible);
        pressReturn();
        ASSERT_EQ(recorded(), i + 1);
        const double cavity = (0.02 - 2 * walls[i]) * (0.02 - 2 * walls[i]) * (0.01 - walls[i]);
        EXPECT_NEAR(volume(brackets[i]->bodyTag), solid - cavity, (solid - cavity) * 1e-6);
    }
}

TEST_F(HollowToolTest, ABevelledBracketOpenBesideItsRoundHollowsAtTheRoundsThickness) {
    // The 2 mm round bracket with the edges of its top bevelled by 1 mm, opened on the
    // right, which meets the round: the inner corner comes out sharp, the inner bevels
    // vanish but under the right side's top edge, which keeps a leg of 1 + 2 (sqrt 2 - 1) mm.
    const double x = 0.05, wall = 0.002;
    auto bracket = addBox({x, 0, 0}, {0.02, 0.01, 0.02});
    filletEdge(bracket,
               edge(bracket, [x](double3 p) { return std::abs(p.x - x - 0.02) < 1e-9 && std::abs(p.y - 0.01) < 1e-9; }),
               0.002);
    bevelTop(bracket, 0.001);
    const double solid = volume(bracket->bodyTag);
    start();
    select({face(bracket, {1, 0, 0})});
    type(10, wall);
    EXPECT_NE(lastError(), kImpossible);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    const double leg = 0.001 + wall * (std::numbers::sqrt2 - 1);
    const double cavity = (0.02 - wall) * (0.01 - 2 * wall) * (0.02 - 2 * wall) - leg * leg / 2 * (0.01 - 2 * wall);
    EXPECT_NEAR(solid - volume(bracket->bodyTag), cavity, cavity * 1e-6);
}

}  // namespace
}  // namespace zp
