// The scale gizmo: a grid step of travel per unit of factor, the smallest dragged
// factor, typed factors (refused when not positive), and origin moves that keep
// the scale reached.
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
    // Centre at the origin, the arrow along world x (seen from above); grid step 1 mm.
    std::shared_ptr<Gizmo> makeGizmo() {
        auto gizmo = std::make_shared<Gizmo>(24, 1111, Workplane({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), tool);
        gizmo->drawableGeometry();
        tool->calls.clear();
        return gizmo;
    }
    std::shared_ptr<GizmoDelegate> tool = std::make_shared<GizmoDelegate>();
};

TEST_F(ScaleGizmoTest, ArrowTravelSetsTheFactorDownToATenth) {
    struct Case {
        double typed;     // factor before the grab
        double pointerX;  // after a grab 50 mm along the arrow
        double scale, handleOffset;
    };
    const std::vector<Case> cases = {
        {1, 0.051, 2, 0.001},          {1, 0.0505, 1.5, 0.0005},     {1, 0.049, 0.1, -0.0009},
        {1, 0.0491, 0.1, -0.0009},     {1, 0.04915, 0.15, -0.00085}, {0.5, 0.051, 1.5, 0.0005},
        {0.5, 0.0498, 0.3, -0.0007},
    };
    for (auto const& c : cases) {
        auto gizmo = makeGizmo();
        gizmo->setValue(24, c.typed);
        EXPECT_NEAR(gizmo->scaleHandle.handleOffset, (c.typed - 1) * 0.001, 1e-15);
        ASSERT_TRUE(gizmo->dragBegan(pointerAt(0.05, 0)));
        EXPECT_EQ(gizmo->uniqueInputId(), 24);
        gizmo->dragMoved(pointerAt(c.pointerX, 0.003));
        EXPECT_NEAR(gizmo->value()->value, c.scale, 1e-9) << c.typed << " " << c.pointerX;
        EXPECT_NEAR(gizmo->scaleHandle.handleOffset, c.handleOffset, 1e-12) << c.typed << " " << c.pointerX;
        EXPECT_TRUE(matricesNear(*gizmo->transform(), scaleAbout({0, 0, 0}, c.scale), 1e-9));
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

    gizmo->setValue(24, 3);
    EXPECT_TRUE(matricesNear(*gizmo->transform(), scaleAbout({0, 0, 0}, 2) * scaleAbout({0.1, 0, 0}, 3)));
}

TEST_F(ScaleGizmoTest, AGoneToolSilencesTheGizmo) {
    auto gizmo = makeGizmo();
    tool.reset();
    EXPECT_FALSE(gizmo->dragBegan(pointerAt(0.05, 0)));
    EXPECT_EQ(gizmo->activeHandle, Gizmo::NoHandle);
}

}  // namespace
}  // namespace zp::test
