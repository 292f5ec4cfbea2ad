// Recursive midpoint subdivision of Bezier curves against a flatness tolerance
// measured from the chord's midpoint, compared in single precision.
#pragma once

#include "engine/base/simd.h"

#include <vector>

namespace zp {

// Bounds the subdivision (2^16 pieces) whatever the tolerance; a one-metre curve at
// 0.1 mm needs about seven levels.
inline constexpr int kMaxBezierSubdivisionDepth = 16;
// Without a usable tolerance (zero, negative, NaN) the curve is cut evenly this deep,
// the 16 pieces a whole turn gets from the arc flattening's fallback step.
inline constexpr int kFallbackBezierSubdivisionDepth = 4;

// Append the curve's points to `points` (p0 first when the list is empty). Control
// points that are not finite append nothing.
void flattenQuadraticBezier(double2 p0, double2 p1, double2 p2, std::vector<double2>& points, double tolerance);
void flattenCubicBezier(double2 p0, double2 p1, double2 p2, double2 p3, std::vector<double2>& points,
                        double tolerance);

}  // namespace zp
