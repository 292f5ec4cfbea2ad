// Animations of the view matrix (eased slerp of the decomposed parts) and of the
// projection matrix (fast start, slow end). Times are seconds on a monotonic
// clock; an interpolator without a start time is not running and shows its end.
#pragma once

#include "app/view3d/decomposedmatrix.h"

#include <optional>

namespace view3d {
// Seconds on the steady clock: animations never jump with the wall clock.
double monotonicSeconds();
}  // namespace view3d

struct ViewMatrixInterpolator {
    std::optional<DecomposedMatrix> decomposedM1;  // start
    std::optional<DecomposedMatrix> decomposedM2;  // end
    simd::float4x4 final = simd::float4x4::identity();
    simd::float3 finalScale{1, 1, 1};
    double duration = 0;
    std::optional<double> start;

    struct Value {
        simd::float4x4 matrix;
        simd::float3 scale;
    };
    Value currentValue(double now) const;
    Value currentValue() const { return currentValue(view3d::monotonicSeconds()); }
    // Once the elapsed time exceeds the duration the animation can be dropped.
    bool isOver(double now) const { return !start || (now - *start) / duration > 1; }
};

struct ProjectionMatrixInterpolator {
    simd::float4x4 m1 = simd::float4x4::identity();
    simd::float4x4 m2 = simd::float4x4::identity();
    double duration = 0;
    std::optional<double> start;

    simd::float4x4 currentValue(double now) const;
    simd::float4x4 currentValue() const { return currentValue(view3d::monotonicSeconds()); }
    bool isOver(double now) const { return !start || (now - *start) / duration > 1; }
};
