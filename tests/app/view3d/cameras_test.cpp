#include "app/view3d/cameras.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Cameras, OrthographicExampleMatchesExactly) {
    const OrthoCamera camera(1, 1, -100, -0.01f, 0.01f, 0.01f, -0.01f);
    const float4x4 m = camera.projectionMatrix();
    EXPECT_EQ(m[0], (simd::float4{2 / (0.01f - -0.01f), 0, 0, 0}));
    EXPECT_NEAR(m[0].x, 100, 1e-4);
    EXPECT_NEAR(m[1].y, 100, 1e-4);
    EXPECT_EQ(m[2], (simd::float4{0, 0, 1 / -101.0f, 0}));
    EXPECT_EQ(m[3], (simd::float4{0, 0, 1 / 101.0f, 1}));
}

TEST(Cameras, PerspectiveExampleMatchesExactly) {
    const PerspectiveCamera camera(1.5707963267948966f, 2, 1, 3);
    const float4x4 m = camera.projectionMatrix();
    EXPECT_EQ(m[0], (simd::float4{0.5f, 0, 0, 0}));
    EXPECT_EQ(m[1], (simd::float4{0, 1, 0, 0}));
    EXPECT_EQ(m[2], (simd::float4{0, 0, -2, -1}));
    EXPECT_EQ(m[3], (simd::float4{0, 0, -3, 0}));
}

TEST(Cameras, AspectRatioChangesOnlyTheHorizontalScale) {
    std::unique_ptr<CameraProtocol> cameras[] = {
        std::make_unique<OrthoCamera>(1, 1, -100, -0.01f, 0.01f, 0.01f, -0.01f),
        std::make_unique<PerspectiveCamera>(0.785398f, 1, 0.0001f, 100),
    };
    for (auto& camera : cameras) {
        const float4x4 before = camera->projectionMatrix();
        camera->setAspectRatio(2);
        EXPECT_EQ(camera->aspectRatio(), 2);
        float4x4 after = camera->projectionMatrix();
        EXPECT_FLOAT_EQ(after[0].x, before[0].x / 2);
        after[0].x = before[0].x;
        EXPECT_EQ(after, before);
    }
}
