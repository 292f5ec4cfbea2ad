// Element-wise comparisons of the view's float vectors and matrices for tests.
#pragma once

#include "engine/base/simd.h"

#include <gtest/gtest.h>

#include <cmath>

namespace view3d::test {

// Stops at the first entry out of tolerance and names it by column and row. The test is a negated
// "within tolerance", so a NaN in either matrix fails instead of slipping through.
inline ::testing::AssertionResult near(const simd::float4x4& a, const simd::float4x4& b, float tolerance) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!(std::fabs(a[c][r] - b[c][r]) <= tolerance))
                return ::testing::AssertionFailure() << "column " << c << " row " << r << ": " << a[c][r]
                                                     << " vs " << b[c][r];
    return ::testing::AssertionSuccess();
}

// Bounds each component by itself, not the distance between the vectors. NaN fails here too, and
// the message shows both whole vectors.
inline ::testing::AssertionResult near(simd::float3 a, simd::float3 b, float tolerance) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                                 << ", " << b.y << ", " << b.z << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace view3d::test
