/*
 * Checks the vector and matrix types: their memory layout at compile time, then products, inverses
 * and the vector helpers.
 */
#include "engine/base/simd.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace simd;

// The 3D view reads vertex records in place with these strides and offsets.
static_assert(offsetof(float3, z) == 8);
// Four floats of 4 bytes each: the columns lie back to back without padding.
static_assert(offsetof(float4x4, columns[1]) == 16);

TEST(Simd, ColumnMajorProductAppliesRightMatrixFirst) {
    float4x4 translate = float4x4::identity();
    translate.columns[3] = {1, 2, 3, 1};
    float4x4 scale = float4x4::identity();
    scale.columns[0].x = 2;
    scale.columns[1].y = 2;
    scale.columns[2].z = 2;
    // Scaling comes first: 1 becomes 2, then adding 1, 2 and 3 gives 3, 4 and 5. The other order
    // would give 4, 6 and 8.
    const float4 p = (translate * scale) * float4(1, 1, 1, 1);
    EXPECT_EQ(p, float4(3, 4, 5, 1));
}

TEST(Simd, InverseOfGeneralMatrixGivesIdentity) {
    double4x4 m;
    m.columns[0] = {2, 1, 0, 0};
    m.columns[1] = {0, 3, 1, 0};
    m.columns[2] = {1, 0, 4, 0};
    m.columns[3] = {5, -2, 7, 1};
    // The determinant is 25, so an inverse exists; rounding is why the result is compared within
    // 1e-12.
    const double4x4 r = m * inverse(m);
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(r[c][k], c == k ? 1.0 : 0.0, 1e-12) << c << "," << k;
}

TEST(Simd, VectorHelpers) {
    EXPECT_EQ(cross(double3(1, 0, 0), double3(0, 1, 0)), double3(0, 0, 1));
    EXPECT_DOUBLE_EQ(length(double3(3, 4, 0)), 5.0);
    EXPECT_EQ(normalize(double3(0, 0, 2)), double3(0, 0, 1));
    EXPECT_EQ(normalize(double3(0, 0, 0)), double3(0, 0, 0));  // no NaN from a zero vector
    EXPECT_EQ(convert<float>(double3(1.5, 2, 3)), float3(1.5f, 2, 3));
}
