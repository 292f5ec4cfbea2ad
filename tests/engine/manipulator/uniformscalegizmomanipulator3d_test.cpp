// The scale gizmo: a reach of the arrow's travel per unit of factor with its grip
// under the pointer, the smallest dragged factor, typed factors (refused when not
// positive), and origin moves that keep the scale reached.
#include "engine/manipulator/uniformscalegizmomanipulator3d.h"

#include "tests/engine/manipulator/gizmodelegate.h"
#include "tests/engine/manipulator/manipulatorfixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zp::test {
namespace {

using ::testing::ElementsAre;
using Gizmo = UniformScaleGizmoManipulator3D;

// From the centre to the arrow's grip: 700 mesh units, 93 mm at 1 mm per pixel.
constexpr double kReach = 700 * 0.001 / 7.5;

// Also writes down values the gizmo hands back to a field.
class ScaleBridge : public ManipulatorBridge {
public:
    void setValueToUniqueInput(int64_t id, double value) override {
        calls.push_back(fmt::format("setValueToUniqueInput {} {}", id, value));
    }
};

class ScaleGizmoTest : public ManipulatorFixture {
protected:
    void SetUp() override {
        recorder = std::make_shared<ScaleBridge>();
        ManipulatorFixture::SetUp();
    }
    // Centre at the origin, the arrow along world x (seen from above).
    std::shared_ptr<Gizmo> makeGizmo() {
        auto gizmo = std::make_shared<Gizmo>(24, 1111, Workplane({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), tool);
        gizmo->drawableGeometry();
        tool->calls.clear();
        return gizmo;
    }
    std::shared_ptr<GizmoDelegate> tool = std::make_shared<GizmoDelegate>();
};

TEST_F(ScaleGizmoTest, ArrowTravelSetsTheFactorDownToATenth) {
    // Distances in reaches; the arrow's grip stands typed reaches out when grabbed.
    struct Case {
        double typed;  // factor before the grab
        double travel;
        double scale, handleOffset;
    };
    const std::vector<Case> cases = {
        {1, 1, 2, 1},         {1, 0.5, 1.5, 0.5},  {1, -1, 0.1, -0.9},     {1, -0.9, 0.1, -0.9},
        {1, -0.85, 0.15, -0.85}, {0.5, 1, 1.5, 0.5}, {0.5, -0.2, 0.3, -0.7},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " " << c.travel);
        auto gizmo = makeGizmo();
        gizmo->setValue(24, c.typed);
        // The reach comes from the view's float pixel size.
        EXPECT_NEAR(gizmo->scaleHandle.handleOffset, (c.typed - 1) * kReach, 1e-8);
        gizmo->drawableGeometry();
        ASSERT_TRUE(gizmo->dragBegan(pointerAt(c.typed * kReach, 0)));
        EXPECT_EQ(gizmo->uniqueInputId(), 24);
        gizmo->dragMoved(pointerAt((c.typed + c.travel) * kReach, 0.003));
        EXPECT_NEAR(gizmo->value()->value, c.scale, 1e-6);
        EXPECT_NEAR(gizmo->scaleHandle.handleOffset, c.handleOffset * kReach, 1e-8);
        EXPECT_TRUE(matricesNear(*gizmo->transform(), scaleAbout({0, 0, 0}, c.scale), 1e-6));
    }
}

TEST_F(ScaleGizmoTest, TheGripFollowsThePointerWhateverTheGrid) {
    // An 87 pixel drag outward from the grip, at 1 mm a pixel.
    const double travel = 0.087;
    for (double gridStep : {0.0001, 0.001, 0.1}) {
        SCOPED_TRACE(gridStep);
        engine().grid.step = gridStep;
        auto gizmo = makeGizmo();
        ASSERT_TRUE(gizmo->dragBegan(pointerAt(kReach, 0)));
        gizmo->dragMoved(pointerAt(kReach + travel, 0));
        gizmo->dragEnded(pointerAt(kReach + travel, 0));
        EXPECT_NEAR(gizmo->value()->value, 1 + travel / kReach, 1e-6);
        gizmo->drawableGeometry();
        const float3 grip = (gizmo->scaleHandle.modelMatrix * float4(0, 0, 700, 1)).xyz();
        EXPECT_NEAR(grip.x, kReach + travel, 1e-6);
        EXPECT_NEAR(grip.y, 0, 1e-6);
        const auto picked = gizmo->pick(pointerAt(kReach + travel, 0));
        ASSERT_TRUE(picked);
        EXPECT_EQ(picked->uniqueInputId, 24);
    }
}

TEST_F(ScaleGizmoTest, AFactorThatIsNotPositiveIsRefusedAndGivenBack) {
    auto gizmo = makeGizmo();
    gizmo->setValue(24, 2);
    ASSERT_TRUE(gizmo->dragBegan(pointerAt(0.05, 0)));
    gizmo->dragEnded(pointerAt(0, 0));
    recorder->clear();
    tool->calls.clear();
    for (double typed : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        gizmo->setValue(24, typed);
    EXPECT_TRUE(tool->calls.empty());
    EXPECT_EQ(recorder->callsStartingWith("setValueToUniqueInput 24 2").size(), 4u);
    EXPECT_EQ(gizmo->value()->value, 2);
    EXPECT_TRUE(matricesNear(*gizmo->transform(), scaleAbout({0, 0, 0}, 2)));
    // Another field's value changes nothing but is still reported.
    gizmo->setValue(7, 3);
    EXPECT_THAT(tool->calls, ElementsAre("updated"));
}

TEST_F(ScaleGizmoTest, AnOriginGrabKeepsTheScaleReachedAndStartsAgainFromOne) {
    auto gizmo = makeGizmo();
    gizmo->setValue(24, 2);
    gizmo->drawableGeometry();
    tool->nextFrame = Workplane({0.1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    tool->calls.clear();
    // The origin handle lies over the arrow's base line; it is nearer here.
    ASSERT_TRUE(gizmo->dragBegan(pointerAt(0, 0)));
    EXPECT_EQ(gizmo->activeHandle, Gizmo::Origin);
    EXPECT_THAT(tool->calls, ElementsAre("changed", "frame?", "select 0", "changed", "began"));
    EXPECT_EQ(gizmo->scaleHandle.scale, 1);
    EXPECT_EQ(gizmo->scaleHandle.handleOffset, 0);
    EXPECT_FALSE(gizmo->value());
    EXPECT_TRUE(matricesNear(*gizmo->transform(), scaleAbout({0, 0, 0}, 2)));
    EXPECT_NEAR(gizmo->workplane().origin.x, 0.1, 1e-15);
    gizmo->dragEnded(pointerAt(0.1, 0));
    EXPECT_EQ(gizmo->activeHandle, Gizmo::NoHandle);

    // The new factor applies to what the first one made, about the new centre: the
    // point shown there, (0.05, 0, 0) before any scale, stays there.
    gizmo->setValue(24, 3);
    EXPECT_TRUE(matricesNear(*gizmo->transform(), scaleAbout({0.1, 0, 0}, 3) * scaleAbout({0, 0, 0}, 2)));
    const double3 underTheCentre = (*gizmo->transform() * double4(0.05, 0, 0, 1)).xyz();
    EXPECT_NEAR(simd::distance(underTheCentre, double3{0.1, 0, 0}), 0, 1e-15);
}

TEST_F(ScaleGizmoTest, AGoneToolSilencesTheGizmo) {
    auto gizmo = makeGizmo();
    tool.reset();
    EXPECT_FALSE(gizmo->dragBegan(pointerAt(0.05, 0)));
    EXPECT_EQ(gizmo->activeHandle, Gizmo::NoHandle);
}

}  // namespace
}  // namespace zp::test
