// Bezier subdivision by de Casteljau halves.
#include "engine/geometry2d/bezierflattening.h"

#include "engine/geometry2d/vector2d.h"

#include <algorithm>
#include <cmath>

namespace zp {

namespace {

// The test in single precision: flat when tolerance² > error.
struct Flatness {
    float toleranceSquared;
    int depthLimit;
    bool usesTolerance;

    explicit Flatness(double tolerance) {
        const float single = float(tolerance);
        // A tolerance that is NaN, negative, or rounds to zero or infinity in float counts as
        // unusable. The curve is then cut to the fallback depth without looking at the error.
        usesTolerance = single > 0 && std::isfinite(single);
        toleranceSquared = single * single;
        depthLimit = usesTolerance ? kMaxBezierSubdivisionDepth : kFallbackBezierSubdivisionDepth;
    }
    bool isFlat(double errorSquared, int depth) const {
        // The depth test comes first, so the recursion ends even when the error never drops below
        // the tolerance.
        if (depth >= depthLimit) return true;
        return usesTolerance && toleranceSquared > float(errorSquared);
    }
};

void subdivideQuadratic(double2 p0, double2 p1, double2 p2, std::vector<double2>& points, Flatness const& flatness,
                        int depth) {
    // Halving divides this offset by four. For (0,0), (1,1), (2,0) it is 1, then 0.25, then
    // 0.0625, so a tolerance of 0.1 stops at depth 2 with four pieces.
    const double2 d = p1 - (p0 + p2) / 2.0;
    if (flatness.isFlat(simd::length_squared(d), depth)) {
        // Only the end is appended, because the start is already in the list as the previous
        // piece's end or the first point.
        points.push_back(p2);
        return;
    }
    const double2 q01 = (p0 + p1) / 2.0, q12 = (p1 + p2) / 2.0;
    const double2 s = (q01 + q12) / 2.0;
    // The first half must be finished before the second, or the points would be out of order along
    // the curve.
    subdivideQuadratic(p0, q01, s, points, flatness, depth + 1);
    subdivideQuadratic(s, q12, p2, points, flatness, depth + 1);
}

void subdivideCubic(double2 p0, double2 p1, double2 p2, double2 p3, std::vector<double2>& points,
                    Flatness const& flatness, int depth) {
    const double2 m = (p0 + p3) / 2.0;
    // Both inner control points are measured from the chord's midpoint, so a straight cubic is
    // split too: with points at 0, 2, 4 and 6 on a line the error distance is 1, and each halving
    // halves it.
    const double e = std::max(simd::length_squared(p1 - m), simd::length_squared(p2 - m));
    if (flatness.isFlat(e, depth)) {
        points.push_back(p3);
        return;
    }
    const double2 q01 = (p0 + p1) / 2.0, q12 = (p1 + p2) / 2.0, q23 = (p2 + p3) / 2.0;
    const double2 q012 = (q01 + q12) / 2.0, q123 = (q12 + q23) / 2.0;
    const double2 s = (q012 + q123) / 2.0;
    subdivideCubic(p0, q01, q012, s, points, flatness, depth + 1);
    subdivideCubic(s, q123, q23, p3, points, flatness, depth + 1);
}

}  // namespace

void flattenQuadraticBezier(double2 p0, double2 p1, double2 p2, std::vector<double2>& points, double tolerance) {
    if (!isFinite(p0) || !isFinite(p1) || !isFinite(p2)) return;
    // A list that already holds points is taken to end at p0, so chained curves do not repeat
    // their joint.
    if (points.empty()) points.push_back(p0);
    subdivideQuadratic(p0, p1, p2, points, Flatness(tolerance), 0);
}

void flattenCubicBezier(double2 p0, double2 p1, double2 p2, double2 p3, std::vector<double2>& points,
                        double tolerance) {
    if (!isFinite(p0) || !isFinite(p1) || !isFinite(p2) || !isFinite(p3)) return;
    if (points.empty()) points.push_back(p0);
    subdivideCubic(p0, p1, p2, p3, points, Flatness(tolerance), 0);
}

}  // namespace zp
