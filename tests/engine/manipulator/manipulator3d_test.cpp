// The manipulator base: its defaults, the value-label click that opens the keypad,
// the pointer-nearness rule and the constant-screen-size placement.
#include "engine/manipulator/manipulator3d.h"

#include "engine/manipulator/arrowmanipulator3d.h"
#include "tests/engine/manipulator/manipulatorfixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zp::test {
namespace {

using ::testing::ElementsAre;

// Adds nothing to the shared fixture; it only gives the tests of the base class a suite of their
// own.
class Manipulator3DTest : public ManipulatorFixture {};

TEST_F(Manipulator3DTest, TheBaseIsCompleteWithDefaults) {
    // The base can be built directly, without a delegate: it has no pure virtual methods, and its
    // pointer handlers decline the event until a subclass overrides them.
    auto m = std::make_shared<Manipulator3D>();
    const auto e = pointerAt(0, 0);
    EXPECT_EQ(m->uniqueInputId(), 0);
    EXPECT_FALSE(m->hitTest(e));
    EXPECT_FALSE(m->pick(e));
    EXPECT_FALSE(m->dragBegan(e));
    EXPECT_FALSE(m->dragMoved(e));
    EXPECT_FALSE(m->dragEnded(e));
    EXPECT_FALSE(m->value());
    EXPECT_FALSE(m->transform());
    EXPECT_FALSE(m->pointerClick(e));
    EXPECT_FALSE(m->needsRedraw);
    EXPECT_FALSE(m->valueLabelPosition);
    EXPECT_EQ(m->workplane().normal, (double3{0, 0, 1}));
    EXPECT_EQ(m->workplane().toWorld, double4x4::identity());

    const auto frame = Workplane::fromOriginAndNormal({1, 2, 3}, {1, 0, 0});
    m->setWorkplane(frame);
    EXPECT_EQ(m->workplane(), frame);
    m->setNeedsRedraw();
    m->setActive(true);
    EXPECT_TRUE(m->needsRedraw && m->active);
    // In the base, drawableGeometry hands back the stored drawable itself.
    EXPECT_EQ(m->drawableGeometry(), m->drawable);
}

TEST_F(Manipulator3DTest, NearThePointerMeansWithinThreeTolerancesScaledByDepth) {
    float4x4 perspective = float4x4::identity();  // clip depth w = -z
    perspective[2].w = -1;
    perspective[3].w = 0;
    struct Case {
        const char* what;
        float4x4 camera;
        double3 origin;
        double3 point;
        bool near;
    };
    // The limit is 3 * 0.25 = 0.75 where w is constant. With the perspective camera w is 1 at the
    // origin and 3 at the point, so the limit becomes 2.25. An origin on the camera plane has w 0,
    // and then even a point lying on the ray does not count as near.
    const std::vector<Case> cases = {
        {"exactly three tolerances", float4x4::identity(), {0, 0, 5}, {0.75, 0, -3}, true},
        {"just beyond", float4x4::identity(), {0, 0, 5}, {0.7501, 0, -3}, false},
        {"three times deeper, three times wider", perspective, {0, 0, -1}, {2.25, 0, -3}, true},
        {"deeper, just beyond", perspective, {0, 0, -1}, {2.2501, 0, -3}, false},
        {"origin on the camera plane", perspective, {0, 0, 0}, {0, 0, -3}, false},
    };
    for (auto const& c : cases) {
        TouchEvent e;
        e.rayOrigin = c.origin;
        // Not a unit vector, so the distance to the ray must not depend on the direction's length.
        e.rayDirection = {0, 0, -2};
        e.pickTolerance = 0.25;
        e.cameraMatrix = c.camera;
        EXPECT_EQ(Manipulator3D::isNearPointer(e, c.point), c.near) << c.what;
    }
}

TEST_F(Manipulator3DTest, ScreenScalePlacesMeshUnitsAtOneSeventhAndAHalfPixel) {
    // The normal is +y rather than +z, so a matrix that ignored the frame's axes would fail the
    // column checks.
    const auto frame = Workplane::fromOriginAndNormal({0.1, 0.2, 0}, {0, 1, 0});
    const float pixel = engine().worldUnitPerPixel(frame.origin);
    // The fixture shows one world unit across 1000 pixels, hence 0.001 per pixel.
    ASSERT_NEAR(pixel, 0.001f, 1e-7f);
    const float4x4 m = Manipulator3D::screenScaleMatrix(frame);
    // A mesh unit is 1/7.5 of a pixel, about 0.000133 world units here.
    const float s = pixel / 7.5f;
    for (std::size_t c = 0; c < 3; ++c) {
        const double3 axis = c == 0 ? frame.xAxis : c == 1 ? frame.yAxis : frame.normal;
        EXPECT_NEAR(m[c].x, axis.x * s, 1e-9);
        EXPECT_NEAR(m[c].y, axis.y * s, 1e-9);
        EXPECT_NEAR(m[c].z, axis.z * s, 1e-9);
    }
    EXPECT_NEAR(m[3].x, 0.1f, 1e-7);
    EXPECT_NEAR(m[3].y, 0.2f, 1e-7);
    // 750 mesh units are 100 pixels.
    EXPECT_NEAR(simd::length((m * float4(0, 0, 750, 0)).xyz()), 100 * pixel, 1e-6);
}

// An arrow along +x from the origin: drawn 700 units (93.3 px) long, label at 800 units.
class ValueLabelTest : public ManipulatorFixture {
protected:
    // The delegate is an empty weak pointer, so these clicks are handled with nobody to report to.
    std::shared_ptr<ArrowManipulator3D> drawnArrow() {
        auto arrow = std::make_shared<ArrowManipulator3D>(41, double3{0, 0, 0}, double3{1, 0, 0},
                                                          ArrowManipulator3D::Type::Plain,
                                                          std::weak_ptr<Manipulator3DDelegate>{});
        // Called for its effect, not its result: a handle that has not been drawn takes no click,
        // as the last test of this suite shows.
        arrow->drawableGeometry();
        return arrow;
    }
    // 800 mesh units at 0.001 / 7.5 each, about 0.1067 in x.
    const double labelX = 800 * 0.001 / 7.5;
};

TEST_F(ValueLabelTest, AClickNearTheLabelOpensTheKeypadForItsField) {
    auto arrow = drawnArrow();
    ASSERT_TRUE(arrow->valueLabelPosition);
    EXPECT_NEAR(arrow->valueLabelPosition->x, labelX, 1e-6);
    // Drops whatever building and drawing the arrow recorded, so that the exact list below holds
    // the click's calls alone.
    recorder->clear();
    // Beside the label, clear of the arrow head (which ends at 700 units).
    EXPECT_TRUE(arrow->pointerClick(pointerAt(labelX, 0.008)));
    EXPECT_THAT(recorder->calls, ElementsAre("showKeypad 41"));
    EXPECT_FALSE(arrow->isDragging());

    recorder->clear();
    EXPECT_FALSE(arrow->pointerClick(pointerAt(labelX, 0.0095)));
    EXPECT_TRUE(recorder->calls.empty());
}

// A label that would fall under a panel over the view is drawn just below it, half its
// 28-point box under the panel's edge: the click is taken there, not under the panel.
TEST_F(ValueLabelTest, UnderAPanelTheLabelTakesTheClickWhereItIsDrawn) {
    // The label's anchor is 500 points down the 1000-point view; a point is 1 mm here.
    struct Case {
        const char* what;
        std::optional<float4> panel;
        double clickY;
        bool keypad;
    };
    // The tall panel ends at 520 points and half the label box adds 14, so the label is drawn at
    // 534, which is 34 points below its anchor, or y = -0.034. It sits about 607 points across, so
    // a panel 400 wide does not reach it, and one ending at 60 stays well above.
    const Case cases[] = {
        {"below the panel's edge", float4{0, 0, 1000, 520}, -0.034, true},
        {"at its anchor, under the panel", float4{0, 0, 1000, 520}, 0, false},
        {"at its anchor, the panel elsewhere", float4{0, 0, 1000, 60}, 0, true},
        {"at its anchor, the panel beside it", float4{0, 0, 400, 520}, 0, true},
        {"at its anchor, no panel", std::nullopt, 0, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        engine().labelKeepOut = c.panel;
        auto arrow = drawnArrow();
        // Each case draws a fresh arrow, so the record is emptied after drawing and before the
        // click that is counted.
        recorder->clear();
        EXPECT_EQ(arrow->pointerClick(pointerAt(labelX, c.clickY)), c.keypad);
        EXPECT_EQ(recorder->callsStartingWith("showKeypad").size(), c.keypad ? 1u : 0u);
    }
    // The panel is engine state rather than the arrow's, so it is taken away again once the cases
    // are done.
    engine().labelKeepOut.reset();
}

TEST_F(ValueLabelTest, AClickOnTheHandleGrabsItAndNeverOpensTheKeypad) {
    auto arrow = drawnArrow();
    recorder->clear();
    // x = 0.05 is on the shaft, which ends near 0.093, and far outside the label's 0.009 reach.
    // The click itself starts the drag.
    EXPECT_TRUE(arrow->pointerClick(pointerAt(0.05, 0)));
    EXPECT_TRUE(arrow->isDragging());
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(ValueLabelTest, BeforeItIsDrawnAHandleTakesNoClick) {
    auto arrow = std::make_shared<ArrowManipulator3D>(41, double3{0, 0, 0}, double3{1, 0, 0},
                                                      ArrowManipulator3D::Type::Plain,
                                                      std::weak_ptr<Manipulator3DDelegate>{});
    // The points are beside the label, on the shaft and at the base: places that a drawn arrow
    // could answer for. Here drawableGeometry has not been called.
    for (double3 at : {double3{labelX, 0.001, 0}, double3{0.05, 0, 0}, double3{0, 0, 0}})
        EXPECT_FALSE(arrow->pointerClick(pointerAt(at.x, at.y))) << at.x;
    EXPECT_FALSE(arrow->isDragging());
    // The record was not cleared in this test, so only keypad requests are looked for and other
    // calls are tolerated.
    EXPECT_TRUE(recorder->callsStartingWith("showKeypad").empty());
}

}  // namespace
}  // namespace zp::test
