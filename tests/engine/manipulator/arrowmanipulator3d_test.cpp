// The arrow handle: snapped drags, the limits of its kinds, typed values, labels,
// hover and grab looks, constant screen size, and a tool that may be gone.
#include "engine/manipulator/arrowmanipulator3d.h"

#include "tests/engine/manipulator/manipulatorfixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace zp::test {
namespace {

using ::testing::ElementsAre;
using Type = ArrowManipulator3D::Type;

// Stands in for the tool: writes down every callback with the value it reads.
class TestDelegate : public Manipulator3DDelegate {
public:
    // Reads the value back from the handle during the callback, so the handle must have stored it
    // before it notifies. A handle with no value is written as "changed -1.00000", which no test
    // expects.
    void manipulatorDidChange(std::shared_ptr<Manipulator3D> const& m) override {
        const auto v = m->value();
        calls.push_back(fmt::format("changed {:.5f}", v ? v->value : -1.0));
    }
    void manipulatorDidBeginDrag(std::shared_ptr<Manipulator3D> const&) override { calls.push_back("began"); }
    void manipulatorDidEndDrag(std::shared_ptr<Manipulator3D> const&) override { calls.push_back("ended"); }
    std::vector<std::string> calls;
};

// Each test builds its own arrow with makeArrow, usually draws it once to clear needsRedraw and
// place it on screen, then sends pointer events and reads the value, the geometry or the tool's
// calls.
class ArrowTest : public ManipulatorFixture {
protected:
    // Along +x from the origin, seen from above; 1 pixel is 1 mm, the grid step 1 mm.
    std::shared_ptr<ArrowManipulator3D> makeArrow(Type kind = Type::Plain, double3 origin = {0, 0, 0},
                                                  double3 direction = {1, 0, 0}) {
        // The number 7 is the input id the arrow answers to; setValue and setHoveredInputId must
        // be given the same id to have an effect.
        return std::make_shared<ArrowManipulator3D>(7, origin, direction, kind, tool);
    }
    // Extent of the drawn triangles along x.
    static std::pair<float, float> drawnRangeX(ArrowManipulator3D& arrow) {
        // Asks the arrow for its geometry, so calling this also refreshes the arrow's redraw state
        // and label position.
        auto drawable = arrow.drawableGeometry();
        float low = FLT_MAX, high = -FLT_MAX;
        for (auto const& t : *drawable->geometry->overlappedMeshTriangles)
            for (float3 p : {t.p0, t.p1, t.p2}) low = std::min(low, p.x), high = std::max(high, p.x);
        return {low, high};
    }
    // The fixture holds this reference, so a test can reset it to let the tool go while the arrow
    // lives on.
    std::shared_ptr<TestDelegate> tool = std::make_shared<TestDelegate>();
};

// The distance dragged is snapped, not the resulting value, so the odd 0.00003 in the starting
// value survives. With a 0.001 grid the snap is 0.0001: from 0.05 to 0.05056 is 0.00056, which
// rounds to 0.0006 and gives 0.01063.
TEST_F(ArrowTest, DragsMoveInTenthsOfTheGridFromTheValueAtTheGrab) {
    auto arrow = makeArrow();
    arrow->setValue(7, 0.01003);
    arrow->drawableGeometry();
    // Setting the start value has already notified the tool; clearing here leaves just the calls
    // made by the drag.
    tool->calls.clear();

    ASSERT_TRUE(arrow->dragBegan(pointerAt(0.05, 0)));
    EXPECT_TRUE(tool->calls.empty());
    struct Step {
        double pointerX, value;
    };
    for (auto const& s : std::vector<Step>{{0.0501, 0.01013}, {0.0499, 0.00993}, {0.05004, 0.01003}, {0.05056, 0.01063}}) {
        // The pointer is also 2 mm off to the side, which must not matter: only the movement along
        // the arrow counts.
        EXPECT_TRUE(arrow->dragMoved(pointerAt(s.pointerX, 0.002)));
        EXPECT_NEAR(arrow->value()->value, s.value, 1e-12) << s.pointerX;
    }
    EXPECT_EQ(tool->calls.size(), 4u);
    // The fourth column of the transform carries the arrow's offset from its base, here along x.
    ASSERT_TRUE(arrow->transform());
    EXPECT_NEAR((*arrow->transform())[3].x, 0.01063, 1e-12);

    tool->calls.clear();
    EXPECT_TRUE(arrow->dragEnded(pointerAt(0.05056, 0)));
    // Releasing reports the final value once more, although it has not changed since the last
    // move.
    EXPECT_THAT(tool->calls, ElementsAre("changed 0.01063"));
    EXPECT_TRUE(arrow->needsRedraw);
    // The first release ended the drag, so a second one is not handled.
    EXPECT_FALSE(arrow->dragEnded(pointerAt(0.05056, 0)));
}

TEST_F(ArrowTest, UpAndDownArrowsStopAtZero) {
    // Grabbed 10 mm along the arrow at value 0, then pulled to pointerX. A down arrow's
    // grab value is itself limited to 0, so it follows the pointer from there.
    struct Case {
        Type kind;
        double pointerX;
        // An up arrow pulled to 0.03 moves 0.03 - 0.01 = 0.02, and one pulled to -0.03 would reach
        // -0.04 but stops at 0. A down arrow counts from 0 instead of 0.01, hence -0.03 where the
        // plain arrow gives -0.04. Type(5) is no named kind and behaves like the plain one.
        double expected;
    };
    const std::vector<Case> cases = {
        {Type::Up, -0.03, 0},        {Type::Up, 0.03, 0.02},      {Type::Down, 0.03, 0},
        {Type::Down, -0.03, -0.03},  {Type::Plain, -0.03, -0.04}, {Type(5), -0.03, -0.04},
    };
    for (auto const& c : cases) {
        auto arrow = makeArrow(c.kind);
        arrow->drawableGeometry();
        ASSERT_TRUE(arrow->dragBegan(pointerAt(0.01, 0))) << int(c.kind);
        arrow->dragMoved(pointerAt(c.pointerX, 0));
        EXPECT_NEAR(arrow->value()->value, c.expected, 1e-12) << int(c.kind) << " " << c.pointerX;
    }
}

TEST_F(ArrowTest, ValuesForAnotherFieldAreIgnored) {
    auto arrow = makeArrow();
    arrow->setValue(7, 0.004);
    // Drawing clears needsRedraw, so the check below shows that the foreign id did not set it
    // again.
    arrow->drawableGeometry();
    tool->calls.clear();
    arrow->setValue(8, 0.5);
    EXPECT_EQ(arrow->value()->value, 0.004);
    EXPECT_EQ(arrow->value()->uniqueInputId, 7);
    EXPECT_FALSE(arrow->needsRedraw);
    EXPECT_TRUE(tool->calls.empty());
}

// With absoluteValue set, the side and the number part ways: the transform keeps -0.02 while
// value(), the tool and the label get 0.02. The flag is set before the value so that the first
// notification already follows it.
TEST_F(ArrowTest, AnAbsoluteArrowSitsOnTheNegativeSideButReportsTheMagnitude) {
    auto arrow = makeArrow();
    arrow->absoluteValue = true;
    arrow->setValue(7, -0.02);
    EXPECT_THAT(tool->calls, ElementsAre("changed 0.02000"));
    EXPECT_EQ(arrow->value()->value, 0.02);
    EXPECT_NEAR((*arrow->transform())[3].x, -0.02, 1e-15);
    recorder->clear();
    const auto [low, high] = drawnRangeX(*arrow);
    EXPECT_NEAR(low, -0.02, 1e-6);
    // The tip is 700 mesh units from the base and 7.5 units make a pixel, so the arrow is about
    // 0.0933 long and ends near 0.0733.
    EXPECT_NEAR(high, -0.02 + 700 * 0.001 / 7.5, 1e-5);
    auto const& tips = *arrow->drawable->geometry->meshToolTips;
    ASSERT_EQ(tips.size(), 1u);
    // World lengths are in metres here and the label shows millimetres.
    EXPECT_EQ(tips[0].label, "20.00");
}

// Hiding the label removes the drawn text but not its place. The input field is still positioned
// 800 mesh units out, about 0.1067, and a click there, even 6 mm to the side, opens the keypad.
TEST_F(ArrowTest, AHiddenLabelStillFloatsTheFieldAndTakesClicks) {
    auto arrow = makeArrow();
    arrow->hideValueLabel = true;
    recorder->clear();
    auto drawable = arrow->drawableGeometry();
    EXPECT_TRUE(drawable->geometry->meshToolTips->empty());
    const auto floated = recorder->callsStartingWith("setPositionToUniqueInput 7 ");
    ASSERT_EQ(floated.size(), 1u);
    EXPECT_EQ(floated[0], fmt::format("setPositionToUniqueInput 7 {:.6f} 0.000000 0.000000", 800 * 0.001 / 7.5));
    EXPECT_TRUE(arrow->pointerClick(pointerAt(800 * 0.001 / 7.5, 0.006)));
    EXPECT_EQ(recorder->callsStartingWith("showKeypad 7").size(), 1u);
}

TEST_F(ArrowTest, HoverChangesTheLookOnlyWhenItChangesAndNotWhileGrabbed) {
    auto arrow = makeArrow();
    auto plain = arrow->drawableGeometry()->geometry->overlappedMeshTriangles->front().color;
    EXPECT_FALSE(arrow->needsRedraw);

    // Another field's id leaves the arrow as it is; its own id asks for a redraw the first time
    // and not when repeated.
    arrow->setHoveredInputId(3);
    EXPECT_FALSE(arrow->needsRedraw);
    arrow->setHoveredInputId(7);
    EXPECT_TRUE(arrow->needsRedraw);
    const auto hover = arrow->drawableGeometry()->geometry->overlappedMeshTriangles->front().color;
    EXPECT_NE(hover, plain);
    arrow->setHoveredInputId(7);
    EXPECT_FALSE(arrow->needsRedraw);
    EXPECT_TRUE(arrow->pick(pointerAt(0.05, 0)));

    ASSERT_TRUE(arrow->dragBegan(pointerAt(0.05, 0)));
    // During a grab the hover state is frozen, so clearing the hovered id has no effect. hoverTest
    // and pick also refuse, while hitTest still answers.
    arrow->setHoveredInputId(0);
    EXPECT_TRUE(arrow->isHovered());
    EXPECT_FALSE(arrow->hoverTest(pointerAt(0.05, 0)));
    EXPECT_FALSE(arrow->pick(pointerAt(0.05, 0)));
    EXPECT_TRUE(arrow->hitTest(pointerAt(0.05, 0)));
    // The frozen hover may not have asked for a redraw, so one is requested before the colour is
    // read. The grabbed look must differ from both others.
    arrow->setNeedsRedraw();
    const auto grabbed = arrow->drawableGeometry()->geometry->overlappedMeshTriangles->front().color;
    EXPECT_NE(grabbed, hover);
    EXPECT_NE(grabbed, plain);
}

TEST_F(ArrowTest, KeepsItsScreenSizeAcrossZoomAndScalesWithTheScreen) {
    auto arrow = makeArrow(Type::Plain, {0.1, 0, 0});
    struct Case {
        float halfWidth;
        float pixelScale;
        float pixel;  // world size of one screen pixel times the screen scale
    };
    for (auto const& c : std::vector<Case>{{0.5f, 1, 0.001f}, {0.25f, 1, 0.0005f}, {0.5f, 2, 0.002f}}) {
        engine().pixelScale = c.pixelScale;
        setHalfWidth(c.halfWidth);
        arrow->setNeedsRedraw();
        const auto [low, high] = drawnRangeX(*arrow);
        EXPECT_NEAR(high - 0.1f, 700 * c.pixel / 7.5f, c.pixel / 7.5f) << c.halfWidth << " " << c.pixelScale;
        EXPECT_NEAR(low, 0.1f, 1e-6f);
        // Filled in when the arrow is drawn, so it is read after drawnRangeX.
        EXPECT_NEAR(arrow->valueLabelPosition->x - 0.1f, 800 * c.pixel / 7.5f, 1e-6f);
    }
}

// Looking straight down the arrow leaves its direction no extent on screen to orient the mesh by.
// It must still give a finite shape, seen as its head of radius 70 mesh units.
TEST_F(ArrowTest, AnArrowPointingAtTheViewerIsStillDrawnEndOn) {
    for (double3 direction : {double3{0, 0, 1}, double3{0, 0, -1}}) {
        auto arrow = makeArrow(Type::Plain, {0, 0, 0}, direction);
        float spreadX = 0, spreadY = 0;
        for (auto const& t : *arrow->drawableGeometry()->geometry->overlappedMeshTriangles)
            for (float3 p : {t.p0, t.p1, t.p2}) {
                // Checked first because std::max keeps the old spread when compared with NaN,
                // which would hide a broken point. The sum is not finite if any coordinate is not.
                ASSERT_TRUE(std::isfinite(p.x + p.y + p.z));
                spreadX = std::max(spreadX, std::fabs(p.x));
                spreadY = std::max(spreadY, std::fabs(p.y));
            }
        EXPECT_NEAR(spreadX, 70 * 0.001f / 7.5f, 1e-5f);
        EXPECT_NEAR(spreadY, 70 * 0.001f / 7.5f, 1e-5f);
    }
}

TEST_F(ArrowTest, ARayAlongTheArrowGivesNoValueAndLeavesItsOwn) {
    auto arrow = makeArrow();
    arrow->setValue(7, 0.003);
    arrow->drawableGeometry();
    ASSERT_TRUE(arrow->dragBegan(pointerAt(0.05, 0)));
    tool->calls.clear();

    TouchEvent along = pointerAt(0, 0);
    along.rayOrigin = {-1, 0, 0};
    // Parallel to the arrow, so no single point on the arrow is nearest to the ray. The move is
    // still taken as part of the drag, but the value stays at 0.003 and the tool hears nothing.
    along.rayDirection = {2, 0, 0};
    EXPECT_FALSE(arrow->valueAtPointer(along));
    EXPECT_TRUE(arrow->dragMoved(along));
    EXPECT_EQ(arrow->value()->value, 0.003);
    EXPECT_TRUE(tool->calls.empty());
}

TEST_F(ArrowTest, MovingTheBaseKeepsTheValueAndRedrawsAtTheNewBase) {
    auto arrow = makeArrow();
    arrow->setValue(7, 0.01);
    arrow->drawableGeometry();
    arrow->setOriginAndDirection({0.2, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(arrow->needsRedraw);
    EXPECT_EQ(arrow->value()->value, 0.01);
    // Moving the base resets the offset, so the mesh starts at 0.2 and not at 0.21, although the
    // value stays 0.01.
    EXPECT_EQ(*arrow->transform(), double4x4::identity());
    EXPECT_NEAR(drawnRangeX(*arrow).first, 0.2f, 1e-6f);
}

TEST_F(ArrowTest, WithItsToolGoneTheArrowStillFollowsValues) {
    auto arrow = makeArrow();
    // Drops the fixture's reference before any value is set, so setting, dragging and releasing
    // all run without a tool to notify. The 0.01 drag still adds to 0.012.
    tool.reset();
    arrow->setValue(7, 0.012);
    EXPECT_EQ(arrow->value()->value, 0.012);
    arrow->drawableGeometry();
    ASSERT_TRUE(arrow->dragBegan(pointerAt(0.05, 0)));
    EXPECT_TRUE(arrow->dragMoved(pointerAt(0.06, 0)));
    EXPECT_TRUE(arrow->dragEnded(pointerAt(0.06, 0)));
    EXPECT_NEAR(arrow->value()->value, 0.022, 1e-12);
}

TEST_F(ArrowTest, WithoutAGridStepDragsFollowThePointerUnsnapped) {
    auto arrow = makeArrow();
    arrow->drawableGeometry();
    // A step of zero leaves nothing to round to. The step changes after the arrow was made and
    // still takes effect; 0.00123 is no multiple of the usual 0.0001, so it shows that no snapping
    // took place.
    engine().grid.step = 0;
    ASSERT_TRUE(arrow->dragBegan(pointerAt(0.05, 0)));
    arrow->dragMoved(pointerAt(0.05123, 0));
    EXPECT_NEAR(arrow->value()->value, 0.00123, 1e-12);
}

}  // namespace
}  // namespace zp::test
