// The bounding box of a curve by sampling its points; the translate tool uses it.
#pragma once

#include "engine/base/simd.h"

#include <cstdint>
#include <utility>

namespace zp {

class Geometry2D;

// Samples t0 .. t1 at n + 1 evenly spaced parameters and returns (minimum, maximum).
// An empty box is (+inf, +inf), (-inf, -inf): n < 0, or no sample on the curve.
std::pair<double2, double2> computeGeometryBoundingBox(Geometry2D const& curve, double t0, double t1, int32_t n);

}  // namespace zp
