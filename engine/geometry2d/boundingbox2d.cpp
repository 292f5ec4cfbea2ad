// Sampled bounding boxes of curves.
#include "engine/geometry2d/boundingbox2d.h"

#include "engine/geometry2d/geometry2d.h"

#include <algorithm>
#include <limits>

namespace zp {

std::pair<double2, double2> computeGeometryBoundingBox(Geometry2D const& curve, double t0, double t1, int32_t n) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double2 minimum{kInfinity, kInfinity};
    double2 maximum{-kInfinity, -kInfinity};
    if (n < 0) return {minimum, maximum};
    for (int32_t i = 0; i <= n; ++i) {
        // One sample (n = 0) is taken at t0 instead of dividing 0 by 0.
        const double t = n == 0 ? t0 : (t1 - t0) * i / n + t0;
        const auto point = curve.pointAt(t);
        if (!point) continue;
        minimum = {std::min(minimum.x, point->x), std::min(minimum.y, point->y)};
        maximum = {std::max(maximum.x, point->x), std::max(maximum.y, point->y)};
    }
    return {minimum, maximum};
}

}  // namespace zp
