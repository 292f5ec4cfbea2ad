// The move gizmo: which handles exist and win a pick, snapped and typed arrow
// values, the arrow that stays grabbed, origin moves that keep the transform, and
// a tool that is gone.
#include "engine/manipulator/translategizmomanipulator3d.h"

#include "tests/engine/manipulator/gizmodelegate.h"
#include "tests/engine/manipulator/manipulatorfixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zp::test {
namespace {

using ::testing::ElementsAre;
using Gizmo = TranslateGizmoManipulator3D;

class TranslateGizmoTest : public ManipulatorFixture {
protected:
    // World axes at the origin, seen from above; 1 pixel is 1 mm, the grid step 1 mm.
    std::shared_ptr<Gizmo> makeGizmo(int64_t x = 4, int64_t y = 5, int64_t n = 6, int64_t origin = 1111,
                                     Workplane frame = Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                                                           {0, 0, 1})) {
        auto gizmo = std::make_shared<Gizmo>(x, y, n, origin, frame, tool);
        gizmo->drawableGeometry();
        tool->calls.clear();
        return gizmo;
    }
    std::shared_ptr<GizmoDelegate> tool = std::make_shared<GizmoDelegate>();
};

TEST_F(TranslateGizmoTest, AbsentHandlesAreNeitherDrawnNorHit) {
    const auto arrowTriangles = makeGizmo(4, 0, 0, 0)->drawable->geometry->overlappedMeshTriangles->size();
    ASSERT_GT(arrowTriangles, 0u);
    auto gizmo = makeGizmo(25, 26, 0, 0);
    EXPECT_EQ(gizmo->drawable->geometry->overlappedMeshTriangles->size(), 2 * arrowTriangles);
    // Where the normal arrow (seen end-on) and the origin handle would be.
    EXPECT_FALSE(gizmo->pick(pointerAt(0, 0)));
    EXPECT_FALSE(gizmo->dragBegan(pointerAt(0, 0)));
    ASSERT_TRUE(gizmo->pick(pointerAt(0, 0.05)));
    EXPECT_EQ(gizmo->pick(pointerAt(0, 0.05))->uniqueInputId, 26);
    // With an origin handle the same spot takes it.
    EXPECT_EQ(makeGizmo(4, 5, 0, 1111)->pick(pointerAt(0, 0))->uniqueInputId, 1111);
}

TEST_F(TranslateGizmoTest, EqualPickDistancesGoToTheLaterHandle) {
    // A frame whose x and y axes coincide draws the two arrows on top of each other.
    auto gizmo = makeGizmo(4, 5, 0, 0, Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(gizmo->pick(pointerAt(0.05, 0)));
    EXPECT_EQ(gizmo->pick(pointerAt(0.05, 0))->uniqueInputId, 5);
    ASSERT_TRUE(gizmo->dragBegan(pointerAt(0.05, 0)));
    EXPECT_EQ(gizmo->activeHandle, Gizmo::YArrow);
}

// Seen from above and in front, as the window shows it, the pointer on the middle
// of the origin handle takes that handle, though the normal arrow's foot is within
// the tolerance too: the nearer mesh wins, whatever order its triangles come in.
TEST_F(TranslateGizmoTest, ThePointerOnTheOriginHandleTakesItBeforeTheArrowBesideIt) {
    auto gizmo = makeGizmo();
    for (double tilt : {0.4, 0.6, 0.8}) {
        SCOPED_TRACE(tilt);
        TouchEvent e = pointerAt(0, 0, 10);
        e.rayDirection = simd::normalize(double3{0, tilt, -1});
        e.rayOrigin = -e.rayDirection * 100.0;
        ASSERT_TRUE(gizmo->pick(e));
        EXPECT_EQ(gizmo->pick(e)->uniqueInputId, 1111);
        ASSERT_TRUE(gizmo->dragBegan(e));
        EXPECT_EQ(gizmo->activeHandle, Gizmo::Origin);
        gizmo->dragEnded(e);
    }
}

TEST_F(TranslateGizmoTest, DragsGiveWholeTenthsOfTheGridFromTheValueAtTheGrab) {
    struct Case {
        std::optional<double> typed;
        double pointerX;
        double value;
    };
    const std::vector<Case> cases = {
        {std::nullopt, 0.05, 0},           {std::nullopt, 0.05037, 0.0004},  {std::nullopt, 0.05104, 0.001},
        {0.01003, 0.0501, 0.01013},        {0.01003, 0.04996, 0.01003},      {std::nullopt, -0.02, -0.07},
    };
    for (auto const& c : cases) {
        auto gizmo = makeGizmo();
        if (c.typed) {
            gizmo->setValue(4, *c.typed);
            gizmo->drawableGeometry();
        }
        // Grabbed 50 mm along the x arrow (moved by the typed value).
        const double grabX = 0.05 + c.typed.value_or(0);
        ASSERT_TRUE(gizmo->dragBegan(pointerAt(grabX, 0))) << c.pointerX;
        tool->calls.clear();
        ASSERT_TRUE(gizmo->dragMoved(pointerAt(c.pointerX + c.typed.value_or(0), 0.002)));
        EXPECT_NEAR(gizmo->value()->value, c.value, 1e-12) << c.pointerX;
        EXPECT_EQ(gizmo->value()->uniqueInputId, 4);
        EXPECT_THAT(tool->calls, ElementsAre("changed", "dragged"));
        EXPECT_TRUE(matricesNear(*gizmo->transform(), translation({c.value, 0, 0})));
    }
}

TEST_F(TranslateGizmoTest, AFinishedArrowDragKeepsTheArrowGrabbedAndLabelled) {
    auto gizmo = makeGizmo();
    ASSERT_TRUE(gizmo->dragBegan(pointerAt(0, 0.05)));
    EXPECT_THAT(tool->calls, ElementsAre("select 5", "changed", "began"));
    gizmo->dragMoved(pointerAt(0.001, 0.0523));
    tool->calls.clear();
    EXPECT_TRUE(gizmo->dragEnded(pointerAt(0.001, 0.0523)));
    EXPECT_THAT(tool->calls, ElementsAre("changed", "ended", "updated"));
    EXPECT_EQ(gizmo->uniqueInputId(), 5);
    ASSERT_TRUE(gizmo->value());
    EXPECT_NEAR(gizmo->value()->value, 0.0023, 1e-12);
    EXPECT_FALSE(gizmo->hoverTest(pointerAt(0.05, 0.0023)));
    auto const& tips = *gizmo->drawableGeometry()->geometry->meshToolTips;
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].label, "2.30");
    EXPECT_EQ(recorder->callsStartingWith("setPositionToUniqueInput 5 ").size(), 1u);
    EXPECT_NEAR(gizmo->workplane().origin.y, 0.0023, 1e-12);
    EXPECT_FALSE(makeGizmo()->dragEnded(pointerAt(0, 0)));
}

TEST_F(TranslateGizmoTest, AnOriginGrabKeepsTheTransformAndRestartsTheValuesAtTheNewFrame) {
    auto gizmo = makeGizmo(4, 5, 0, 1111);
    gizmo->setValue(4, 0.01);
    gizmo->drawableGeometry();
    const double4x4 before = *gizmo->transform();
    // The new frame is turned a quarter about z.
    tool->nextFrame = Workplane::fromAxes({0.2, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    tool->calls.clear();
    ASSERT_TRUE(gizmo->dragBegan(pointerAt(0.01, 0)));
    EXPECT_THAT(tool->calls, ElementsAre("frame?", "select 0", "changed", "began"));
    EXPECT_EQ(gizmo->activeHandle, Gizmo::Origin);
    EXPECT_TRUE(matricesNear(*gizmo->transform(), before));
    EXPECT_EQ(gizmo->uniqueInputId(), 0);
    EXPECT_FALSE(gizmo->value());
    EXPECT_NEAR(gizmo->workplane().origin.x, 0.2, 1e-15);

    tool->nextFrame = Workplane::fromAxes({0.3, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    gizmo->dragMoved(pointerAt(0.3, 0));
    EXPECT_TRUE(matricesNear(*gizmo->transform(), before));
    EXPECT_TRUE(gizmo->dragEnded(pointerAt(0.3, 0)));
    EXPECT_EQ(gizmo->activeHandle, Gizmo::NoHandle);

    // The x arrow now runs along world y from the new origin.
    gizmo->setValue(4, 0.005);
    EXPECT_TRUE(matricesNear(*gizmo->transform(), translation({0.01, 0.005, 0})));
    EXPECT_NEAR(gizmo->workplane().origin.y, 0.005, 1e-15);
    EXPECT_NEAR(gizmo->workplane().origin.x, 0.3, 1e-15);
}

TEST_F(TranslateGizmoTest, ForeignIdsAndParallelRaysChangeNothing) {
    auto gizmo = makeGizmo();
    gizmo->setValue(4, 0.003);
    tool->calls.clear();
    gizmo->setValue(99, 0.5);
    gizmo->setValue(1111, 0.5);
    EXPECT_THAT(tool->calls, ElementsAre("updated", "updated"));
    EXPECT_TRUE(matricesNear(*gizmo->transform(), translation({0.003, 0, 0})));

    // A ray along the x arrow still grabs it, but gives no value to follow.
    gizmo = makeGizmo(4, 5, 6, 0);
    gizmo->setValue(4, 0.003);
    gizmo->drawableGeometry();
    TouchEvent along = pointerAt(0, 0);
    along.rayOrigin = {1, 0, 0};
    along.rayDirection = {-1, 0, 0};
    tool->calls.clear();
    ASSERT_TRUE(gizmo->dragBegan(along));
    EXPECT_EQ(gizmo->activeHandle, Gizmo::XArrow);
    EXPECT_THAT(tool->calls, ElementsAre("changed", "began"));
    gizmo->dragMoved(along);
    EXPECT_EQ(gizmo->value()->value, 0.003);
}

TEST_F(TranslateGizmoTest, AGoneToolSilencesTheGizmo) {
    auto gizmo = makeGizmo();
    tool.reset();
    EXPECT_FALSE(gizmo->dragBegan(pointerAt(0.05, 0)));
    EXPECT_EQ(gizmo->activeHandle, Gizmo::NoHandle);
    gizmo->setValue(4, 0.002);
    EXPECT_TRUE(matricesNear(*gizmo->transform(), translation({0.002, 0, 0})));
}

}  // namespace
}  // namespace zp::test
