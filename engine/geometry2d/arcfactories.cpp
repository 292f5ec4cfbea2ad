// The arc factories of the arc tool: through three points, through two points,
// from two points and a radius or an angle, and from a start, radius and angle.
#include "engine/geometry2d/arc2d.h"

#include "engine/geometry2d/intersection2d.h"
#include "engine/geometry2d/line2d.h"
#include "engine/geometry2d/vector2d.h"

#include <cmath>

namespace zp {

namespace {
constexpr double kCoincident = 1e-8;
constexpr double kAngleMatch = 1e-11;
// Near a half turn the centre's offset from the chord is the square root of a difference
// lost in rounding, so the arc angle carries an error of up to about 5e-8 radians; the
// other candidates differ from the asked angle by 2π minus twice it, so this still picks
// only arcs of the asked angle.
constexpr double kSweepMatch = 1e-7;

// Angle in [0, 2π) of direction d measured from (1, 0).
double angleFromXAxis(double2 d) { return counterClockwiseAngle({1, 0}, d); }

std::vector<Arc2D> arcsWithAngle(std::vector<Arc2D> const& candidates, double angle) {
    std::vector<Arc2D> matching;
    for (const auto& arc : candidates)
        if (std::abs(arc.arcAngle() - angle) <= kSweepMatch) matching.push_back(arc);
    return matching;
}
}  // namespace

namespace {
// Coincident points give an arc without extent (or a centre of their own): no arc there.
std::optional<Arc2D> realArcOrNothing(Arc2D const& arc) {
    if (!(arc.radius >= kCoincident) || !std::isfinite(arc.radius) || !isFinite(arc.startPoint) ||
        !isFinite(arc.endPoint))
        return std::nullopt;
    return arc;
}
}  // namespace

std::optional<Arc2D> Arc2D::arcTrough3Points(double2 a, double2 b, double2 c) {
    if (b == c) return realArcOrNothing(arcTrough2Points(a, b));
    const double2 u = simd::normalize(c - a);
    const double2 w = simd::normalize(c - b);
    const Line2D bisectorAC((a + c) / 2.0, turnedRight(u));
    const Line2D bisectorBC((b + c) / 2.0, turnedRight(w));
    const auto m = intersectLine2DLine2D(bisectorAC, bisectorBC);
    if (!m) return std::nullopt;
    return realArcOrNothing(pointInArcExtents(a, b, *m, c) ? Arc2D(*m, simd::distance(*m, a), a, b)
                                                           : Arc2D(*m, simd::distance(*m, b), b, a));
}

bool Arc2D::pointInArcExtents(double2 a, double2 b, double2 centre, double2 c) {
    if (simd::distance(a, c) < kCoincident || simd::distance(b, c) < kCoincident) return true;
    const double alpha = angleFromXAxis(simd::normalize(centre - a));
    const double beta = angleFromXAxis(simd::normalize(centre - b));
    const double gamma = angleFromXAxis(simd::normalize(centre - c));
    const double betaUnwrapped = alpha > beta ? beta + kTwoPi : beta;
    const double gammaUnwrapped = (gamma < alpha - kAngleMatch && alpha > beta) ? gamma + kTwoPi : gamma;
    return alpha - kAngleMatch <= gammaUnwrapped && gammaUnwrapped <= betaUnwrapped + kAngleMatch;
}

Arc2D Arc2D::arcTrough2Points(double2 a, double2 b) {
    const double2 d = simd::normalize(a - b);
    const double h = simd::distance(a, b) / 2;
    const double2 mid = (a + b) / 2.0;
    if (cross2D(simd::normalize(a), simd::normalize(b)) < 0) {
        const double2 centre = mid + h * turnedLeft(d);
        return Arc2D(centre, simd::distance(centre, b), b, a);
    }
    const double2 centre = mid + h * turnedRight(d);
    return Arc2D(centre, simd::distance(centre, a), a, b);
}

std::vector<Arc2D> Arc2D::arcs2PointsAndRadius(double2 a, double2 b, double r) {
    const double length = simd::distance(a, b);
    // Coincident points leave the centres undetermined.
    if (!(length >= kCoincident) || !std::isfinite(length) || !std::isfinite(r)) return {};
    if (length > 2 * r + kCoincident) return {};
    const double2 u = (b - a) / length;
    const double2 n = turnedLeft(u);
    const double2 mid = (a + b) / 2.0;
    const double rest = r * r - (length / 2) * (length / 2);
    const double h = rest > 0 ? std::sqrt(rest) : 0;
    const double2 c1 = mid + h * n;
    const double2 c2 = mid - h * n;
    return {
        Arc2D(c1, simd::distance(c1, a), a, b),
        Arc2D(c1, simd::distance(c1, b), b, a),
        Arc2D(c2, simd::distance(c2, a), a, b),
        Arc2D(c2, simd::distance(c2, b), b, a),
    };
}

std::vector<Arc2D> Arc2D::arcs2PointsAndAngle(double2 a, double2 b, double angle) {
    const double r = (simd::distance(a, b) / 2) / std::sin(angle / 2);
    return arcsWithAngle(arcs2PointsAndRadius(a, b, r), angle);
}

std::vector<Arc2D> Arc2D::arcsStartPointRadiusAngle(double2 a, double r, double angle, double2 u) {
    const double chordSquared = 2 * r * r - 2 * r * r * std::cos(angle);
    const double chord = chordSquared > 0 ? std::sqrt(chordSquared) : 0;
    return arcsWithAngle(arcs2PointsAndRadius(a, a + chord * u, r), angle);
}

}  // namespace zp
