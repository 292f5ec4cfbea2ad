#include "app/view3d/cameraupdate.h"
#include "app/view3d/quaternion.h"
#include "tests/app/view3d/viewfixture.h"

#include <limits>

using namespace view3d;
using namespace view3d::test;

namespace {

using CameraUpdate = ViewFixture;

TEST_F(CameraUpdate, AcceptsUsableChangesAndDropsMirroredRunawayOrBrokenOnes) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float4x4 broken = float4x4::identity();
    broken[0].x = nan;
    struct Case {
        char const* what;
        float4x4 change;
        bool accepted;
    } const cases[] = {
        {"zoom in by a tenth", uniformScale(1.1f), true},
        {"a zoom beyond scale 30", uniformScale(31.0f / 0.6f), false},
        {"a factor that mirrors the model", uniformScale(-0.5f), false},
        {"a zero factor", uniformScale(0), false},
        {"not a number", broken, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ViewParameters parameters = makeParameters();
        engine.calls.clear();
        float4x4 const before = parameters.viewMatrix;
        EXPECT_EQ(applyCameraChange(parameters, engine, c.change, false), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(parameters.viewMatrix, before * c.change);
            EXPECT_EQ(engine.callsStartingWith("setViewScaleFactor").size(), 1u);
            EXPECT_EQ(engine.callsStartingWith("setProjectionViewModelMatrix").size(), 1u);
        } else {
            EXPECT_EQ(parameters.viewMatrix, before);
            EXPECT_TRUE(engine.calls.empty());
        }
    }
}

TEST_F(CameraUpdate, OnlyRotationsSwitchToPerspective) {
    ViewParameters parameters = makeParameters();
    parameters.switchToOrthographic();
    ASSERT_FALSE(parameters.perspective);
    applyCameraChange(parameters, engine, uniformScale(1.1f), false);
    applyCameraChange(parameters, engine, translation({0.1f, 0, 0}), false);
    EXPECT_FALSE(parameters.perspective);
    applyCameraChange(parameters, engine, rotationMatrix(quaternionFromAngleAxis(0.2f, {0, 0, 1})), true);
    EXPECT_TRUE(parameters.perspective);
}

}  // namespace
