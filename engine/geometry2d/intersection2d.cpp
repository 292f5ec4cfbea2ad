// Line, circle and 3D line intersections.
#include "engine/geometry2d/intersection2d.h"

#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/line2d.h"
#include "engine/geometry2d/vector2d.h"

#include <algorithm>
#include <cmath>

namespace zp {

// Closed-form intersections that return nothing for parallel lines or for circles that do not
// meet. The 2D line test gives a point, the circle test gives angles as fractions of a turn, and
// the 3D test gives a point on its first line. Both circle points pass through the near-equal
// filter, which compares each incoming value with those already kept, so a touching pair collapses
// to one parameter.
std::vector<double> getDistinctElements(std::vector<double> const& values) {
    constexpr double kDistinct = 1.1920928955078125e-7;
    std::vector<double> distinct;
    for (double value : values) {
        // NaN is no parameter of anything.
        if (std::isnan(value)) continue;
        const bool seen = std::any_of(distinct.begin(), distinct.end(),
                                      [value](double kept) { return std::abs(kept - value) < kDistinct; });
        if (!seen) distinct.push_back(value);
    }
    return distinct;
}

std::optional<double2> intersectLine2DLine2D(Line2D const& l1, Line2D const& l2) {
    const double2 p1 = l1.point, d1 = l1.direction, p2 = l2.point, d2 = l2.direction;
    const double cross = d1.x * d2.y - d1.y * d2.x;
    // The comparison is negated so that a NaN cross product is turned away along with parallel
    // lines.
    if (!(std::abs(cross) >= 1e-8)) return std::nullopt;
    // s runs along l2: with l1 through (0, 0) along (1, 0) and l2 through (3, 2) along (0, 1),
    // cross is 1 and s is -2, which gives (3, 0).
    const double s = (d1.y * (p2.x - p1.x) + d1.x * (p1.y - p2.y)) / cross;
    return finiteOrNothing(p2 + s * d2);
}

std::optional<std::vector<double>> intersectCircle2DArc2D(Circle2D const& circle, Arc2D const& arc) {
    const double2 c1 = circle.center, c2 = arc.center;
    const double r1 = circle.radius, r2 = arc.radius;
    // NaN would make each comparison in the distance test below false and so slip past it.
    if (!isFinite(c1) || !isFinite(c2) || !std::isfinite(r1) || !std::isfinite(r2)) return std::nullopt;
    const double d = simd::distance(c1, c2);
    // Concentric circles (equal or nested) have no crossing to report.
    if (d == 0 || d > r1 + r2 || d < std::abs(r1 - r2)) return std::nullopt;

    // a is the signed distance from c1 to the common chord and h is half that chord: radii 5 and 5
    // with centres 6 apart give a = 3 and h = 4.
    const double a = (d * d + r1 * r1 - r2 * r2) / (2 * d);
    // Touching circles can round a² a hair above r1²; the square root must not turn that into NaN.
    const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
    const double2 delta = c2 - c1;
    const double2 foot = c1 + delta * (a / d);
    const double2 offset = (h / d) * turnedRight(delta);
    std::vector<double> parameters;
    for (double2 point : {foot + offset, foot - offset}) {
        double2 radial = point - c1;
        double angle = std::atan2(radial.y, radial.x);
        if (circle.isReversed) angle = -angle;
        parameters.push_back(normalizedAngle(angle) / kTwoPi);
    }
    return getDistinctElements(parameters);
}

std::optional<double3> nearestPointOnLineFromAnotherLine(double3 const& point1, double3 const& direction1,
                                                         double3 const& point2, double3 const& direction2) {
    const double e = simd::dot(direction1, direction2);
    if (std::abs(1 - e) <= 1e-7 || std::abs(1 + e) <= 1e-7) return std::nullopt;
    const double3 w = point1 - point2;
    const double denominator = simd::dot(direction1, direction1) * simd::dot(direction2, direction2) - e * e;
    const double t = (e * simd::dot(direction2, w) - simd::dot(direction2, direction2) * simd::dot(direction1, w)) /
                     denominator;
    const double3 result = point1 + t * direction1;
    if (!std::isfinite(result.x) || !std::isfinite(result.y) || !std::isfinite(result.z)) return std::nullopt;
    return result;
}

}  // namespace zp
