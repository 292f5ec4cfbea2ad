// The rotate gizmo: which rings take part, whole-degree drags, turns that add up
// across drags and typed values, the origin handle, and a tool that may be gone.
#include "engine/manipulator/rotategizmomanipulator3d.h"

#include "engine/manipulator/symbol3d.h"
#include "tests/engine/manipulator/manipulatorfixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zp::test {
namespace {

using ::testing::ElementsAre;
using Gizmo = RotateGizmoManipulator3D;

constexpr double kDegree = 0.017453292519943295;
// Rings are drawn with a radius of 600 mesh units: 80 mm at 1 mm per pixel.
constexpr double kRingRadius = 600 * 0.001 / 7.5;

class GizmoDelegate : public Manipulator3DDelegate {
public:
    void manipulatorDidChange(std::shared_ptr<Manipulator3D> const& m) override {
        const auto v = m->value();
        calls.push_back(v ? fmt::format("changed {} {:.4f}", v->uniqueInputId, v->value / kDegree) : "changed");
    }
    void manipulatorDidBeginDrag(std::shared_ptr<Manipulator3D> const&) override { calls.push_back("began"); }
    void manipulatorDidDrag(std::shared_ptr<Manipulator3D> const&) override { calls.push_back("dragged"); }
    void manipulatorDidEndDrag(std::shared_ptr<Manipulator3D> const&) override { calls.push_back("ended"); }
    void manipulatorDidUpdateValue(std::shared_ptr<Manipulator3D> const&) override { calls.push_back("updated"); }
    std::optional<Workplane> workplaneForManipulator(std::shared_ptr<Manipulator3D> const&, Workplane const& current,
                                                     TouchEvent const&) override {
        asked = current;
        return nextFrame;
    }
    bool manipulatorDidSelectInput(int64_t id) override {
        calls.push_back("selected " + std::to_string(id));
        return true;
    }
    std::vector<std::string> calls;
    std::optional<Workplane> asked;  // the frame the last request came with
    std::optional<Workplane> nextFrame;
};

class RotateGizmoTest : public ManipulatorFixture {
protected:
    std::shared_ptr<Gizmo> makeGizmo(int64_t id1, int64_t id2, int64_t id3, int64_t originId,
                                     Workplane const& frame = Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                                                                  {0, 0, 1})) {
        auto gizmo = std::make_shared<Gizmo>(id1, id2, id3, originId, frame, tool);
        gizmo->drawableGeometry();
        return gizmo;
    }
    // The point of a ring in the world x-y plane at the given angle (degrees, anticlockwise from +x).
    TouchEvent onRing(double3 centre, double degrees) const {
        const double a = degrees * std::numbers::pi / 180;
        return pointerAt(centre.x + kRingRadius * std::cos(a), centre.y + kRingRadius * std::sin(a));
    }
    static std::size_t triangleCount(std::string const& mesh) { return loadGizmoSymbol3D(mesh, {0, 0})->triangles->size(); }
    static std::size_t drawnTriangles(Gizmo& gizmo) {
        return gizmo.drawableGeometry()->geometry->overlappedMeshTriangles->size();
    }
    static void expectNear(double3 a, double3 b, double tolerance = 1e-12) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }
    std::shared_ptr<GizmoDelegate> tool = std::make_shared<GizmoDelegate>();
};

TEST_F(RotateGizmoTest, ASingleRingIsTheOnlyHandleAndAlwaysShowsItsCircle) {
    auto gizmo = makeGizmo(0, 0, 13, 0);
    EXPECT_TRUE(gizmo->isSingleRing());
    const std::size_t ring = triangleCount("rotation-manipulator"), circle = triangleCount("rotation-manipulator-circle");
    gizmo->setNeedsRedraw();
    EXPECT_EQ(drawnTriangles(*gizmo), ring + circle);

    // Ring 3 turns about -z, so from above it is a circle; ring 1 would stand edge-on along y.
    const auto overRing = onRing({0, 0, 0}, 30);
    const auto whereRingOneWouldBe = pointerAt(0, 0.05);
    EXPECT_FALSE(gizmo->pick(whereRingOneWouldBe));
    gizmo->setHoveredInputId(0);
    EXPECT_EQ(gizmo->hoveredHandle(), Gizmo::kNoHandle);
    EXPECT_FALSE(gizmo->needsRedraw);

    auto picked = gizmo->pick(overRing);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->uniqueInputId, 13);
    gizmo->setHoveredInputId(13);
    EXPECT_EQ(gizmo->hoveredHandle(), 3);
    EXPECT_EQ(drawnTriangles(*gizmo), triangleCount("rotation-manipulator-hover") + circle);

    ASSERT_TRUE(gizmo->dragBegan(overRing));
    EXPECT_EQ(gizmo->activeHandle(), 3);
    EXPECT_EQ(gizmo->uniqueInputId(), 13);
    EXPECT_THAT(tool->calls, ElementsAre("selected 13", "changed 13 0.0000", "began"));
    EXPECT_FALSE(gizmo->hoverTest(overRing));
    EXPECT_EQ(drawnTriangles(*gizmo), triangleCount("rotation-manipulator-active") + circle);
    EXPECT_FALSE(gizmo->dragBegan(whereRingOneWouldBe));
}

TEST_F(RotateGizmoTest, DragsTurnInWholeDegreesAboutTheTrueAxisFarFromTheOrigin) {
    // Ring 3 turns about -z: a pointer going clockwise seen from above turns it positively.
    const double3 centre{0.3, -0.2, 0};
    struct Case {
        double pointerDegrees, expected;
    };
    for (auto const& c : std::vector<Case>{{0.4, 0}, {0.6, kDegree}, {-0.6, -kDegree}, {30.4, 30 * kDegree},
                                           {-45.7, -46 * kDegree}}) {
        auto gizmo = makeGizmo(0, 0, 13, 0, Workplane::fromAxes(centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
        ASSERT_TRUE(gizmo->dragBegan(onRing(centre, 20)));
        ASSERT_TRUE(gizmo->dragMoved(onRing(centre, 20 - c.pointerDegrees)));
        ASSERT_TRUE(gizmo->value());
        EXPECT_EQ(gizmo->value()->value, c.expected) << c.pointerDegrees;
        // The turn is about the ring's own axis through its centre: the centre stays put.
        const double4x4 t = *gizmo->transform();
        expectNear((t * double4(centre, 1)).xyz(), centre, 1e-12);
        expectNear((t * double4(0, 0, 1, 0)).xyz(), {0, 0, 1}, 1e-12);
    }
}

TEST_F(RotateGizmoTest, TwoDragsOfTheFirstRingAddUpToOneTurnAboutTheFrameX) {
    // Frame x along world z, so ring 1 lies flat in the view; rings 2 and 3 stand edge-on.
    const Workplane frame = Workplane::fromAxes({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    auto gizmo = makeGizmo(11, 12, 13, 0, frame);
    ASSERT_TRUE(gizmo->dragBegan(onRing({0, 0, 0}, 20)));
    EXPECT_EQ(gizmo->activeHandle(), 1);
    gizmo->dragMoved(onRing({0, 0, 0}, 50));
    ASSERT_TRUE(gizmo->dragEnded(onRing({0, 0, 0}, 50)));
    EXPECT_EQ(gizmo->uniqueInputId(), 11);
    EXPECT_NEAR(gizmo->value()->value, 30 * kDegree, 1e-15);
    EXPECT_EQ(gizmo->committedRotations().size(), 1u);

    gizmo->drawableGeometry();
    tool->calls.clear();
    ASSERT_TRUE(gizmo->dragBegan(onRing({0, 0, 0}, 50)));
    gizmo->dragMoved(onRing({0, 0, 0}, 65));
    gizmo->dragEnded(onRing({0, 0, 0}, 65));
    EXPECT_THAT(tool->calls, ElementsAre("selected 11", "changed 11 30.0000", "began", "changed 11 45.0000",
                                         "dragged", "changed 11 45.0000", "ended", "updated"));
    EXPECT_NEAR(gizmo->value()->value, 45 * kDegree, 1e-15);
    const double4x4 t = *gizmo->transform();
    const double h = std::sqrt(0.5);
    expectNear((t * double4(1, 0, 0, 0)).xyz(), {h, h, 0});
    expectNear((t * double4(0, 0, 1, 0)).xyz(), {0, 0, 1});
    const Workplane shown = gizmo->workplane();
    expectNear(shown.xAxis, {0, 0, 1});
    expectNear(shown.yAxis, {h, h, 0});
}

TEST_F(RotateGizmoTest, TypedAnglesSetTheRingsValueAndTurnToIt) {
    // A single ring takes its field's value without a grab; the second value replaces the first.
    auto gizmo = makeGizmo(0, 0, 13, 0);
    gizmo->setValue(13, 30 * kDegree);
    gizmo->setValue(13, 45 * kDegree);
    EXPECT_THAT(tool->calls, ElementsAre("changed 13 30.0000", "updated", "changed 13 45.0000", "updated"));
    EXPECT_NEAR(gizmo->value()->value, 45 * kDegree, 1e-15);
    // Ring 3 turns about -z.
    const double4x4 t = *gizmo->transform();
    const double h = std::sqrt(0.5);
    expectNear((t * double4(1, 0, 0, 0)).xyz(), {h, -h, 0});

    // With three rings a value for a ring that is not grabbed changes nothing, but is still reported.
    auto three = makeGizmo(11, 12, 13, 0);
    tool->calls.clear();
    three->setValue(12, 0.5);
    EXPECT_THAT(tool->calls, ElementsAre("updated"));
    EXPECT_EQ(*three->transform(), double4x4::identity());
    EXPECT_FALSE(three->value());
    EXPECT_EQ(three->uniqueInputId(), 0);
    // A ring taken up for typing turns by the next value as if it had been grabbed.
    three->selectInput(12);
    EXPECT_EQ(three->uniqueInputId(), 12);
    three->setValue(12, 90 * kDegree);
    EXPECT_NEAR(three->value()->value, 90 * kDegree, 1e-15);
    // Ring 2 turns about -y: x goes to +z.
    expectNear((*three->transform() * double4(1, 0, 0, 0)).xyz(), {0, 0, 1});
}

TEST_F(RotateGizmoTest, TheOriginHandleMovesTheFrameAndKeepsTheTurnsMade) {
    auto gizmo = makeGizmo(0, 0, 13, 41);
    ASSERT_TRUE(gizmo->dragBegan(onRing({0, 0, 0}, 0)));
    gizmo->dragMoved(onRing({0, 0, 0}, -10));
    gizmo->dragEnded(onRing({0, 0, 0}, -10));
    EXPECT_EQ(gizmo->uniqueInputId(), 13);
    // A typed turn still pending when the origin handle is grabbed stays in the transform.
    gizmo->setValue(13, 25 * kDegree);
    const double4x4 turned = *gizmo->transform();

    tool->nextFrame = Workplane::fromAxes({0.2, 0.1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    gizmo->drawableGeometry();
    tool->calls.clear();
    ASSERT_TRUE(gizmo->dragBegan(pointerAt(0, 0)));
    EXPECT_EQ(gizmo->activeHandle(), Gizmo::kOriginHandle);
    EXPECT_EQ(gizmo->uniqueInputId(), 0);
    EXPECT_THAT(tool->calls, ElementsAre("selected 0", "changed", "began"));
    // The tool is asked with the frame as it is shown, turned.
    ASSERT_TRUE(tool->asked);
    expectNear(tool->asked->xAxis, (turned * double4(1, 0, 0, 0)).xyz());
    tool->nextFrame = Workplane::fromAxes({0.25, 0.1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    gizmo->dragMoved(pointerAt(0.25, 0.1));
    gizmo->dragEnded(pointerAt(0.25, 0.1));

    EXPECT_EQ(gizmo->activeHandle(), Gizmo::kNoHandle);
    EXPECT_EQ(gizmo->uniqueInputId(), 0);
    EXPECT_FALSE(gizmo->value());
    EXPECT_EQ(gizmo->handle(3).base + gizmo->handle(3).delta, 0);
    EXPECT_EQ(*gizmo->transform(), turned);
    expectNear(gizmo->workplane().origin, {0.25, 0.1, 0});
    // The frame the tool gave is what is shown, not that frame turned once more.
    expectNear(gizmo->workplane().xAxis, {1, 0, 0});
    expectNear(gizmo->workplane().normal, {0, 0, 1});

    // The ring is drawn at the new centre and grabbed there, from value 0.
    gizmo->drawableGeometry();
    ASSERT_TRUE(gizmo->dragBegan(onRing({0.25, 0.1, 0}, 90)));
    EXPECT_EQ(gizmo->activeHandle(), 3);
    gizmo->dragMoved(onRing({0.25, 0.1, 0}, 80));
    EXPECT_NEAR(gizmo->value()->value, 10 * kDegree, 1e-15);
}

TEST_F(RotateGizmoTest, ARayAlongTheRingPlaneGrabsWithoutADirectionAndKeepsTheAngle) {
    // Ring 1 of the plain frame stands edge-on along y under a top-down view.
    auto gizmo = makeGizmo(11, 0, 0, 0);
    gizmo->setValue(11, 10 * kDegree);
    gizmo->drawableGeometry();
    tool->calls.clear();
    ASSERT_TRUE(gizmo->dragBegan(pointerAt(0, kRingRadius)));
    EXPECT_EQ(gizmo->activeHandle(), 1);
    EXPECT_FALSE(gizmo->handle(1).startDirection);
    EXPECT_THAT(tool->calls, ElementsAre("changed 11 10.0000", "began"));
    EXPECT_TRUE(gizmo->dragMoved(pointerAt(0, kRingRadius * 0.5)));
    EXPECT_NEAR(gizmo->value()->value, 10 * kDegree, 1e-15);
}

TEST_F(RotateGizmoTest, WithItsToolGoneTheGizmoStillTakesValuesButNotGrabs) {
    auto gizmo = makeGizmo(0, 0, 13, 0);
    tool.reset();
    gizmo->setValue(13, 20 * kDegree);
    EXPECT_NEAR(gizmo->value()->value, 20 * kDegree, 1e-15);
    gizmo->drawableGeometry();
    EXPECT_FALSE(gizmo->dragBegan(onRing({0, 0, 0}, 0)));
    EXPECT_TRUE(gizmo->dragEnded(onRing({0, 0, 0}, 0)));
    EXPECT_EQ(gizmo->committedRotations().size(), 1u);
}

TEST_F(RotateGizmoTest, TheGrabbedRingShowsItsAngleBesideIt) {
    auto gizmo = makeGizmo(0, 0, 13, 0);
    recorder->clear();
    gizmo->setValue(13, 90 * kDegree);
    gizmo->drawableGeometry();
    // The label sits 800 mesh units along the drawn ring's normal, which ring 3 turns to the frame's y,
    // carried by the quarter turn about -z to +x.
    ASSERT_TRUE(gizmo->valueLabelPosition);
    EXPECT_NEAR(gizmo->valueLabelPosition->x, 800 * 0.001 / 7.5, 1e-6);
    EXPECT_NEAR(gizmo->valueLabelPosition->y, 0, 1e-6);
    EXPECT_EQ(recorder->callsStartingWith("setPositionToUniqueInput 13 ").size(), 1u);
    EXPECT_EQ(gizmo->drawable->geometry->meshToolTips->size(), 1u);
}

TEST(SignedAngleAbout, MeasuresFromTheFirstToTheSecondAboutTheAxis) {
    struct Case {
        double3 a, b, axis;
        double expected;
    };
    const double q = std::numbers::pi / 2;
    for (auto const& c : std::vector<Case>{
             {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, q},
             {{1, 0, 0}, {0, 1, 0}, {0, 0, -3}, -q},
             // Components along the axis do not count.
             {{1, 0, 5}, {0, 2, -1}, {0, 0, 1}, q},
             {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, std::numbers::pi},
             // No axis, or a vector along it: no angle.
             {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 0},
             {{0, 0, 1}, {0, 1, 0}, {0, 0, 1}, 0},
         })
        EXPECT_NEAR(signedAngleAbout(c.a, c.b, c.axis), c.expected, 1e-15);
}

}  // namespace
}  // namespace zp::test
