#include "app/view3d/decomposedmatrix.h"
#include "app/view3d/viewmatrices.h"
#include "tests/app/view3d/matrixexpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace view3d;
using view3d::test::near;

namespace {

float determinant3(const float4x4& m) { return simd::dot(m[0].xyz(), simd::cross(m[1].xyz(), m[2].xyz())); }

}  // namespace

TEST(DecomposedMatrix, IdentityDecomposesAndRecomposesExactly) {
    const auto d = DecomposedMatrix::of(float4x4::identity());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->translation, (float3{0, 0, 0}));
    EXPECT_EQ(d->scale, (float3{1, 1, 1}));
    EXPECT_EQ(d->skew, (float3{0, 0, 0}));
    EXPECT_EQ(d->perspective, (simd::float4{0, 0, 0, 1}));
    EXPECT_EQ(d->quaternion, Quaternion::identity());
    EXPECT_EQ(d->matrix(), float4x4::identity());
}

TEST(DecomposedMatrix, DegenerateMatricesHaveNone) {
    float4x4 noW = float4x4::identity();
    noW[3].w = 0;
    float4x4 flat = float4x4::identity();
    flat[2] = {0, 0, 0, 0};
    float4x4 zero;
    zero[3].w = 1;
    for (const float4x4& m : {noW, flat, zero}) EXPECT_FALSE(DecomposedMatrix::of(m));
}

TEST(DecomposedMatrix, RotationScaleTranslationRoundTrips) {
    struct Case {
        Quaternion rotation;
        float scale;
        float3 offset;
    };
    const Case cases[] = {
        {quaternionFromAngleAxis(0.3f, simd::normalize(float3{1, 2, 3})), 0.6f, {1, -2, 0.5f}},
        {quaternionFromAngleAxis(3.1f, {0, 0, 1}), 20, {0, 0, -3}},
        {quaternionFromAngleAxis(-1.2f, simd::normalize(float3{-1, 0.2f, 0.1f})), 0.001f, {100, 5, 7}},
    };
    for (const Case& c : cases) {
        const float4x4 m = translation(c.offset) * rotationMatrix(c.rotation) * uniformScale(c.scale);
        const auto d = DecomposedMatrix::of(m);
        ASSERT_TRUE(d);
        EXPECT_TRUE(near(d->scale, {c.scale, c.scale, c.scale}, 1e-5f * c.scale));
        EXPECT_TRUE(near(d->skew, {0, 0, 0}, 1e-5f));
        EXPECT_TRUE(near(d->translation, c.offset, 1e-5f));
        // Either sign names the same rotation.
        const float agreement = std::fabs(simd::dot(d->quaternion.components(), c.rotation.components()));
        EXPECT_NEAR(agreement, 1, 1e-5);
        EXPECT_TRUE(near(d->matrix(), m, 1e-4f * std::max(1.0f, c.scale)));
    }
}

TEST(DecomposedMatrix, MirrorGivesNegativeScaleAndAProperRotation) {
    // A rotation without near-zero quaternion components: the extraction takes a square
    // root of each, so a component near zero carries a larger rounding error.
    const float4x4 rotation = rotationMatrix(quaternionFromAngleAxis(0.9f, simd::normalize(float3{1, 2, 3})));
    const float4x4 mirrored = rotation * uniformScale(-2);
    const auto d = DecomposedMatrix::of(mirrored);
    ASSERT_TRUE(d);
    EXPECT_TRUE(near(d->scale, {-2, -2, -2}, 1e-5f));
    EXPECT_NEAR(determinant3(rotationMatrix(d->quaternion)), 1, 1e-5);
    EXPECT_TRUE(near(d->matrix(), mirrored, 1e-5f));
}

TEST(DecomposedMatrix, ShearWithoutTheMiddleTermKeepsTheFirstInTheLastProduct) {
    DecomposedMatrix d;
    d.skew = {0.5f, 0, 0.25f};
    float4x4 first = float4x4::identity();
    first[2].y = 0.25f;
    float4x4 last = first;
    last[1].x = 0.5f;
    EXPECT_EQ(d.matrix(), first * last);
}
