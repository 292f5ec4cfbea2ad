// The taper tool on a 20 mm cube and a cylinder: the ring and the "Angle" field a
// face and its hinge bring up, previews that leave the model alone, commits of
// one command that undo and redo, hinges that fix no pull direction, and the
// commits that record nothing.
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/tools/facetaperinputmanager.h"
#include "kernel/pk.h"
#include "tests/engine/tools/facetoolfixture.h"
#include "tests/support/documentfixture.h"

#include <numbers>

namespace zp {
namespace {

constexpr double kCube = 8e-6;
constexpr double kDegree = std::numbers::pi / 180;
const std::string kImpossible = "setUIErrorMessage \"Modelling operation impossible\"";

class FaceTaperToolTest : public test::FaceToolFixture {
protected:
    void SetUp() override {
        FaceToolFixture::SetUp();
        engine().resourcePath = MORVEL_RESOURCE_DIR;
    }
    std::shared_ptr<FaceTaperInputManager> tool() const {
        return std::dynamic_pointer_cast<FaceTaperInputManager>(engine().inputManager);
    }
    // Bodies are added before the tool starts: its start mark would drop later ones.
    void start() {
        startTool(input_mode::TaperFace);
        ASSERT_TRUE(tool());
    }
    static ZephanId bottomFrontEdge(std::shared_ptr<ParasolidBodyElement> const& body) {
        return edge(body, [](double3 p) { return std::abs(p.z) < 1e-9 && std::abs(p.y) < 1e-9; });
    }
    static ZephanId topFrontEdge(std::shared_ptr<ParasolidBodyElement> const& body) {
        return edge(body, [](double3 p) { return std::abs(p.z - kSide) < 1e-9 && std::abs(p.y) < 1e-9; });
    }
    // The circular edge of a cylinder standing on z = 0 whose centre is at that height.
    static ZephanId circleAt(std::shared_ptr<ParasolidBodyElement> const& body, double z) {
        KernelHold hold;
        for (int e : parasolid::bodyEdges(body->bodyTag))
            if (auto centre = parasolid::circularEdgeCentre(e); centre && std::abs(centre->z - z) < 1e-9)
                return {ZephanId::Type::Edge, body->zephanId.elementId, uint32_t(e)};
        ADD_FAILURE() << "no circle";
        return {};
    }
    bool atMark(int mark) const {
        int current = 0;
        bool at = false;
        EXPECT_EQ(PK_PARTITION_ask_pmark(engine().parasolid.partition, &current, &at), 0);
        return current == mark && at;
    }
    static void expectNear(double3 a, double3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
        EXPECT_NEAR(a.z, b.z, 1e-9);
    }
};

TEST_F(FaceTaperToolTest, ASideFaceAndItsBottomEdgeBringUpOneRingPullingUp) {
    auto cube = addCube();
    start();
    select({face(cube, {0, -1, 0}), bottomFrontEdge(cube)});
    ASSERT_TRUE(tool()->gizmo);
    EXPECT_TRUE(tool()->gizmo->isSingleRing());
    EXPECT_EQ(tool()->gizmo->handle(3).inputId, FaceTaperInputManager::kAngleId);
    expectNear(tool()->pullDirection, {0, 0, 1});
    // On the face, x along the pull, the ring turning about a line along the hinge.
    const Workplane frame = tool()->gizmo->workplane();
    EXPECT_NEAR(frame.origin.y, 0, 1e-9);
    expectNear(frame.xAxis, {0, 0, 1});
    EXPECT_NEAR(std::abs(frame.normal.x), 1, 1e-9);
    ASSERT_FALSE(bridge->panels.empty());
    EXPECT_NE(bridge->panels.back().uniqueID, 0);
    EXPECT_EQ(bridge->panels.back().fields,
              (std::vector<InputPanelField>{{"Angle", FormatterType::Angle, FaceTaperInputManager::kAngleId}}));
    EXPECT_EQ(bridge->callsStartingWith("setFocusToUniqueInput").back(), "setFocusToUniqueInput 11");
    // The body shows in the preview, not in the model push, before any angle.
    EXPECT_TRUE(previewShows(cube));
    EXPECT_FALSE(permanentShows(cube));
}

struct TaperCase {
    const char* name;
    double degrees;
    double volume;
};

class FaceTaperAngleTest : public FaceTaperToolTest, public ::testing::WithParamInterface<TaperCase> {};

TEST_P(FaceTaperAngleTest, TheCommitTiltsTheFaceAboutItsBottomEdgeAndUndoes) {
    const auto c = GetParam();
    auto cube = addCube();
    start();
    select({face(cube, {0, -1, 0}), bottomFrontEdge(cube)});
    type(11, c.degrees * kDegree);
    EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);  // the preview leaves the model alone
    EXPECT_TRUE(atMark(tool()->commitFrame->startMark()));
    EXPECT_TRUE(previewShows(cube));
    EXPECT_TRUE(tool()->clickCommits);

    pressReturn();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    ASSERT_EQ(recorded(), 1u);
    EXPECT_NEAR(volume(cube->bodyTag), c.volume, 1e-12);
    EXPECT_EQ(faceCount(cube->bodyTag), 6);
    expectDrawnAsModelled(cube, kSide);
    for (int round = 0; round < 2; ++round) {
        undo();
        EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
        redo();
        EXPECT_NEAR(volume(cube->bodyTag), c.volume, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, FaceTaperAngleTest,
                         ::testing::Values(TaperCase{"Inwards", 5, 7.650045e-6},
                                           TaperCase{"Outwards", -5, 8.349955e-6}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(FaceTaperToolTest, ThreeSidesTurnAboutTheOneHingeOfTheFirst) {
    auto cube = addCube();
    start();
    select({face(cube, {0, -1, 0}), face(cube, {1, 0, 0}), face(cube, {0, 1, 0}), bottomFrontEdge(cube)});
    ASSERT_EQ(tool()->targets.size(), 1u);
    EXPECT_EQ(tool()->targets.front().faces.size(), 3u);
    type(11, 5 * kDegree);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    // Left side upright, the other three leaning in: the section at height z is
    // (s - kz) by (s - 2kz).
    const double k = std::tan(5 * kDegree), s = kSide;
    const double expected = s * s * s - 1.5 * k * s * s * s + 2.0 / 3 * k * k * s * s * s;
    EXPECT_NEAR(volume(cube->bodyTag), expected, 1e-12);
}

TEST_F(FaceTaperToolTest, OnlyTheFirstSelectedEdgeIsTheHinge) {
    auto cube = addCube();
    start();
    select({face(cube, {0, -1, 0}), topFrontEdge(cube), bottomFrontEdge(cube)});
    expectNear(tool()->pullDirection, {0, 0, -1});
    type(11, 5 * kDegree);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_NEAR(volume(cube->bodyTag), 7.650045e-6, 1e-12);
    expectDrawnAsModelled(cube, kSide);  // the top edge stays
}

TEST_F(FaceTaperToolTest, TheBottomCircleOfACylinderHingesItsSide) {
    auto cylinder = addCylinder({0, 0, 0}, {0, 0, 1}, 0.01, 0.02);
    start();
    select({curvedFace(cylinder), circleAt(cylinder, 0)});
    ASSERT_TRUE(tool()->gizmo);
    expectNear(tool()->pullDirection, {0, 0, 1});
    const Workplane frame = tool()->gizmo->workplane();
    expectNear(frame.xAxis, {0, 0, 1});
    EXPECT_NEAR(frame.normal.z, 0, 1e-9);
    type(11, 5 * kDegree);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_NEAR(volume(cylinder->bodyTag), 5.247895e-6, 1e-12);
}

TEST_F(FaceTaperToolTest, AHingeThatFixesNoPullGivesNoGizmoAndTheMessage) {
    auto cylinder = addCylinder({0, 0, 0}, {0, 0, 1}, 0.01, 0.02);
    start();
    // The bottom disc lies in its circle's plane: nothing to pull along.
    select({face(cylinder, {0, 0, -1}), circleAt(cylinder, 0)});
    EXPECT_FALSE(tool()->gizmo);
    EXPECT_TRUE(tool()->targets.empty());
    EXPECT_TRUE(bridge->panels.empty() || bridge->panels.back().fields.empty());
    EXPECT_EQ(lastError(), kImpossible);
    type(11, 5 * kDegree);
    EXPECT_FALSE(tool()->clickCommits);
    // A usable hinge afterwards clears the message.
    select({curvedFace(cylinder), circleAt(cylinder, 0)});
    EXPECT_TRUE(tool()->gizmo);
    EXPECT_EQ(lastError(), "setUIErrorMessage none");
}

// Straight from points and edges: the pull, or nothing rather than a NaN.
TEST_F(FaceTaperToolTest, HingesGiveAPullOrNothing) {
    auto cube = addCube();
    auto cylinder = addCylinder({0.05, 0, 0}, {0, 0, 1}, 0.01, 0.02);
    const int bottom = int(bottomFrontEdge(cube).topologyId), circle = int(circleAt(cylinder, 0).topologyId);
    struct Case {
        const char* name;
        int edge;
        double3 point;
        std::optional<double3> pull;
    };
    const Case cases[] = {
        {"across a straight edge", bottom, {0.01, 0, 0.01}, double3{0, 0, 1}},
        {"on a straight edge's line", bottom, {0.03, 0, 0}, std::nullopt},
        {"above a closed flat edge", circle, {0.06, 0, 0.01}, double3{0, 0, 1}},
        {"below a closed flat edge", circle, {0.06, 0, -0.01}, double3{0, 0, -1}},
        {"in a closed flat edge's plane", circle, {0.05, 0.005, 0}, std::nullopt},
    };
    KernelHold hold;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto hinge = FaceTaperInputManager::hingeFor(c.point, c.edge);
        ASSERT_EQ(hinge.has_value(), c.pull.has_value());
        if (!hinge) continue;
        expectNear(hinge->pullDirection, *c.pull);
        EXPECT_NEAR(simd::dot(hinge->gizmoFrame.xAxis, hinge->gizmoFrame.normal), 0, 1e-9);
        EXPECT_TRUE(std::isfinite(hinge->gizmoFrame.normal.x + hinge->gizmoFrame.normal.y + hinge->gizmoFrame.normal.z));
    }
}

TEST_F(FaceTaperToolTest, FacesWithoutAHingeGiveNoGizmoAndNothingToCommit) {
    auto cube = addCube();
    start();
    select({face(cube, {0, -1, 0})});
    EXPECT_FALSE(tool()->gizmo);
    EXPECT_TRUE(bridge->panels.empty() || bridge->panels.back().fields.empty());
    // The edge brings the ring; taking it away again before any angle removes it.
    select({face(cube, {0, -1, 0}), bottomFrontEdge(cube)});
    ASSERT_TRUE(tool()->gizmo);
    select({face(cube, {0, -1, 0})});
    EXPECT_FALSE(tool()->gizmo);
    EXPECT_TRUE(tool()->manipulators.empty());
    EXPECT_EQ(bridge->callsStartingWith("showInputPanel").back(), "showInputPanel 0 fields 0");
    pressReturn();
    EXPECT_EQ(recorded(), 0u);
    expectDrawnAsModelled(cube, kSide);
}

TEST_F(FaceTaperToolTest, FacesAndAHingeOnTwoBodiesGiveNoTarget) {
    auto cube = addCube();
    auto other = addCube({0.05, 0, 0});
    start();
    select({face(cube, {0, -1, 0}), edge(other, [](double3 p) { return std::abs(p.z) < 1e-9 && std::abs(p.y) < 1e-9; })});
    EXPECT_TRUE(tool()->targets.empty());
    EXPECT_FALSE(tool()->gizmo);
}

TEST_F(FaceTaperToolTest, ARefusedAngleLeavesTheRingAtTheAngleInForce) {
    auto cube = addCube();
    start();
    select({face(cube, {0, -1, 0}), bottomFrontEdge(cube)});
    type(11, 5 * kDegree);
    ASSERT_TRUE(tool()->gizmo && tool()->gizmo->value());
    EXPECT_NEAR(tool()->gizmo->value()->value, 5 * kDegree, 1e-12);

    // The ring turned on to an angle the kernel refuses, as a drag turns it.
    PKX_SESSION_fail_next_call_to("PK_FACE_taper");
    tool()->gizmo->setValue(11, 9 * kDegree);
    drainMainQueue();
    EXPECT_EQ(lastError(), kImpossible);
    EXPECT_NEAR(tool()->angle, 5 * kDegree, 1e-12);
    ASSERT_TRUE(tool()->gizmo->value());
    EXPECT_NEAR(tool()->gizmo->value()->value, 5 * kDegree, 1e-12) << "the ring shows the refused angle";

    // The next good angle turns the ring from there, and the commit takes it.
    type(11, 7 * kDegree);
    EXPECT_NEAR(tool()->gizmo->value()->value, 7 * kDegree, 1e-12);
    pressReturn();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_LT(volume(cube->bodyTag), kCube);
}

// Commits that record nothing: the cube stays whole and is drawn as the model has it.
struct TaperNothingCase {
    const char* name;
    double angle;
    bool failKernel;
};

class FaceTaperNothingRecordedTest : public FaceTaperToolTest,
                                     public ::testing::WithParamInterface<TaperNothingCase> {};

TEST_P(FaceTaperNothingRecordedTest, TheCubeStaysWholeAndTheStoreUntouched) {
    const auto c = GetParam();
    auto cube = addCube();
    start();
    const int startMark = tool()->commitFrame->startMark();
    select({face(cube, {0, -1, 0}), bottomFrontEdge(cube)});
    type(11, c.angle);
    EXPECT_EQ(tool()->clickCommits, c.angle > 1e-11);
    auto store = std::make_unique<test::RecordingStore>();
    auto* writes = store.get();
    document()->storage = std::move(store);
    // The taper itself is refused; the look-ups before it still answer.
    if (c.failKernel) PKX_SESSION_fail_next_call_to("PK_FACE_taper");
    pressReturn();
    EXPECT_EQ(engine().inputMode, input_mode::Default);
    EXPECT_EQ(recorded(), 0u);
    EXPECT_TRUE(atMark(startMark));
    EXPECT_TRUE(writes->log.empty());
    EXPECT_NEAR(volume(cube->bodyTag), kCube, 1e-12);
    expectDrawnAsModelled(cube, kSide);
    if (c.failKernel) {
        EXPECT_EQ(lastError(), kImpossible);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FaceTaperNothingRecordedTest,
                         ::testing::Values(TaperNothingCase{"BelowTheZeroThreshold", 5e-12, false},
                                           TaperNothingCase{"AKernelFailureAtCommit", 5 * kDegree, true}),
                         [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zp
