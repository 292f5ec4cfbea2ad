#include "app/view3d/gimbalcontroller.h"
#include "tests/app/view3d/matrixexpect.h"
#include "tests/app/view3d/viewfixture.h"

#include <cmath>
#include <optional>

using namespace view3d;
using namespace view3d::test;

namespace {

class GimbalTest : public ViewFixture {
protected:
    GimbalTest() : parameters(makeParameters()), gimbal(engine, settings) {
        parameters.resize({800, 600});
        gimbal.viewport = {800, 600};
        gimbal.setGetCurrentViewMatrix([this] { return parameters.viewMatrices(); });
        gimbal.setOnCameraControllerUpdate([this](const float4x4& m, bool rotation) {
            received = m;
            wasRotation = rotation;
        });
    }

    ViewParameters parameters;
    GimbalController gimbal;
    std::optional<float4x4> received;
    bool wasRotation = false;
};

float3 apply(const float4x4& m, float3 p) { return (m * float4(p, 1)).xyz(); }

}  // namespace

TEST_F(GimbalTest, ZoomStepsScaleAboutAFixedPivot) {
    engine.manipulationCenter = {0.1, -0.2, 0.3};
    const float3 pivot{0.1f, -0.2f, 0.3f};
    struct Case {
        float steps, factor;
    };
    for (Case c : {Case{1, 1.1f}, Case{-1, 1 / 1.1f}, Case{0, 1}}) {
        received.reset();
        gimbal.zoomBySteps(c.steps);
        ASSERT_TRUE(received);
        EXPECT_FALSE(wasRotation);
        EXPECT_NEAR((*received)[0].x, c.factor, 1e-6);
        EXPECT_TRUE(near(apply(*received, pivot), pivot, 1e-6f));
        EXPECT_TRUE(near(apply(*received, pivot + float3{1, 0, 0}), pivot + float3{c.factor, 0, 0}, 1e-6f));
    }
    gimbal.zoomByMagnification(0.25f);
    EXPECT_NEAR((*received)[1].y, 1.5f, 1e-6);
}

TEST_F(GimbalTest, ZoomFactorsOfZeroOrLessAreDropped) {
    for (float m : {-0.5f, -0.75f, -3.0f}) {
        received.reset();
        gimbal.zoomByMagnification(m);
        EXPECT_FALSE(received) << m;
    }
}

TEST_F(GimbalTest, AZeroDragTurnsNothing) {
    engine.manipulationCenter = {0.5, 0.5, 0};
    gimbal.rotateFree({0, 0});
    ASSERT_TRUE(received);
    EXPECT_TRUE(wasRotation);
    EXPECT_TRUE(near(*received, float4x4::identity(), 1e-6f));
    gimbal.rotateKeepingHorizonLevel({0, 0});
    EXPECT_TRUE(near(*received, float4x4::identity(), 1e-6f));
}

TEST_F(GimbalTest, LevelOrbitTurnsHorizontalDragsAboutTheWorkplaneNormalThroughThePivot) {
    struct Case {
        const char* name;
        float3 normal;
    };
    const Case cases[] = {{"world z", {0, 0, 1}}, {"tilted plane", simd::normalize(float3{0, 1, 1})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.visibleWorkplane = zp::Workplane::fromOriginAndNormal({0, 0, 0}, simd::convert<double>(c.normal));
        engine.manipulationCenter = {0.2, 0.1, -0.1};
        const float3 pivot{0.2f, 0.1f, -0.1f};
        gimbal.rotateKeepingHorizonLevel({40, 0});
        ASSERT_TRUE(received);
        EXPECT_TRUE(wasRotation);
        // Points on the axis stay; others move.
        EXPECT_TRUE(near(apply(*received, pivot), pivot, 1e-6f));
        EXPECT_TRUE(near(apply(*received, pivot + c.normal), pivot + c.normal, 1e-5f));
        const float3 off = pivot + simd::normalize(simd::cross(c.normal, float3{1, 0, 0}));
        EXPECT_GT(simd::distance(apply(*received, off), off), 0.05f);
        // The other way round turns back (to within the half-point offset of the
        // arcball's centre, which makes the two angles differ slightly).
        const float4x4 there = *received;
        gimbal.rotateKeepingHorizonLevel({-40, 0});
        EXPECT_TRUE(near(*received * there, float4x4::identity(), 1e-4f));
    }
}

TEST_F(GimbalTest, TheSettingChoosesBetweenLevelAndFreeOrbits) {
    settings.setValue("rotationMode", 0);
    gimbal.rotate({30, 20});
    const float4x4 viaSetting = *received;
    gimbal.rotateFree({30, 20});
    EXPECT_EQ(viaSetting, *received);
    settings.setValue("rotationMode", 1);
    gimbal.rotate({30, 20});
    const float4x4 level = *received;
    gimbal.rotateKeepingHorizonLevel({30, 20});
    EXPECT_EQ(level, *received);
    EXPECT_NE(level, viaSetting);
}

TEST_F(GimbalTest, OrthographicPanFollowsTheDragInPoints) {
    parameters.switchToOrthographic();
    const ViewMatrices m = parameters.viewMatrices();
    gimbal.panOrthographic(m, {80, -30});
    ASSERT_TRUE(received);
    EXPECT_FALSE(wasRotation);
    const float4x4 moved = m.projectionMatrix * m.viewMatrix * *received;
    const float3 p{0.01f, 0.02f, 0};
    const float3 shift = ndc(moved, p) - ndc(m.projectionViewModelMatrix, p);
    EXPECT_NEAR(shift.x * 400, 80, 1e-2);
    EXPECT_NEAR(shift.y * 300, -30, 1e-2);
}

TEST_F(GimbalTest, SphereProjectionMeetsTheSheetWithoutAJump) {
    // The centre (half a point off, by the arcball's own offset) maps to the camera's backward direction.
    const float4x4 inverseView = simd::inverse(parameters.viewMatrix);
    EXPECT_TRUE(near(gimbal.projectToSphere({400.5f, 300.5f}), simd::normalize(inverseView[2].xyz()), 1e-5f));
    EXPECT_TRUE(near(gimbal.projectToSphere({400, 300}), simd::normalize(inverseView[2].xyz()), 1e-2f));
    // Where the normalised distance crosses 1/sqrt(2) both give z = 0.7071.
    parameters.setViewMatrix(float4x4::identity(), false);
    const float m = 599;
    const float edge = 0.70710678f * m / 2;
    const float3 inside = gimbal.projectToSphere({400.5f + edge - 0.01f, 300.5f});
    const float3 outside = gimbal.projectToSphere({400.5f + edge + 0.01f, 300.5f});
    EXPECT_NEAR(inside.z, 0.7071f, 1e-4);
    EXPECT_NEAR(outside.z, 0.7071f, 1e-4);
}

TEST_F(GimbalTest, GizmoDragsTurnAboutTheWorldOriginWhateverThePivot) {
    engine.manipulationCenter = {5, 5, 5};
    gimbal.rotateAboutOrigin({3, 2});
    ASSERT_TRUE(received);
    EXPECT_TRUE(wasRotation);
    EXPECT_EQ((*received)[3], (float4{0, 0, 0, 1}));
    EXPECT_FALSE(near(*received, float4x4::identity(), 1e-3f));
    // Ten times the delta: the same turn as a free orbit of ten times the drag about the origin.
    engine.manipulationCenter = {0, 0, 0};
    const float4x4 aboutOrigin = *received;
    gimbal.rotateFree({30, 20});
    EXPECT_TRUE(near(*received, aboutOrigin, 1e-6f));
}
