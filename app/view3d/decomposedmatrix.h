// Splits a 4x4 matrix into translation, scale, skew, perspective and rotation,
// and builds it back; the view animations blend these parts.
#pragma once

#include "app/view3d/quaternion.h"

#include <optional>

struct DecomposedMatrix {
    simd::float3 translation;
    simd::float3 scale{1, 1, 1};
    simd::float3 skew;  // xy, xz and yz shear
    simd::float4 perspective{0, 0, 0, 1};
    view3d::Quaternion quaternion;

    // None when c3.w is 0 or the upper-left 3x3 block is singular.
    static std::optional<DecomposedMatrix> of(const simd::float4x4& m);

    // The recomposition. For a rotation, a uniform scale and a translation it gives
    // back the decomposed matrix; a non-uniform scale with shear does not survive
    // the round trip, as the scale is read from rows and applied to columns.
    simd::float4x4 matrix() const;
};
