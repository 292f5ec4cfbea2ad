// Ellipses: evaluation by eccentric angle, transforms that keep the semi-axes,
// the three-point construction, and flattening through the NURBS equivalent.
#include "engine/geometry2d/ellipse2d.h"

#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/pointmap.h"
#include "engine/geometry2d/vector2d.h"

#include <algorithm>
#include <cmath>

namespace zp {

namespace {
// Evaluates, transforms and constructs ellipses stored as a centre, two semi-axes and a rotation
// angle. Points are computed in the frame of the axes by eccentric angle and then rotated and
// moved into place; eccentricAngle runs the same path backwards. Flattening converts a copy to
// NURBS and takes that curve's polyline. A transform changes only the centre and the rotation.
constexpr double kSmallestRadius = 1.1920928955078125e-7;  // 2^-23
}

double2 Ellipse2D::pointOnEllipse(double theta) const {
    const double c = std::cos(rotationAngle), s = std::sin(rotationAngle);
    const double a = semiMajorAxis * std::cos(theta), b = semiMinorAxis * std::sin(theta);
    return {center.x + a * c - b * s, center.y + a * s + b * c};
}

double Ellipse2D::eccentricAngle(double2 p) const {
    const double2 u{std::cos(rotationAngle), std::sin(rotationAngle)};
    const double2 d = p - center;
    const double x = simd::dot(d, u), y = simd::dot(d, turnedLeft(u));
    // Dividing by the semi-axes turns the ellipse into a unit circle. With semi-axes 2 and 1, the
    // local point (1.414, 0.707) has a polar angle of about 26.6° but an eccentric angle of 45°.
    return normalizedAngle(std::atan2(y / semiMinorAxis, x / semiMajorAxis));
}

double2 Ellipse2D::projectPointOnEllipse(double2 p) const { return pointOnEllipse(polarAngle(p, center)); }

std::optional<double2> Ellipse2D::pointAt(double t) const {
    if (!(t >= 0 && t <= 1)) return std::nullopt;
    return finiteOrNothing(pointOnEllipse(kTwoPi * t));
}

std::shared_ptr<std::vector<double2>> Ellipse2D::flatten() const {
    auto nurbs = Nurbs2D::makeNurbs2DFromEllipse2D(std::make_shared<Ellipse2D>(*this));
    if (!nurbs) return nullptr;
    auto points = nurbs->flatten();
    if (isReversed) std::reverse(points->begin(), points->end());
    return points;
}

bool Ellipse2D::update(std::shared_ptr<Geometry2D> const& other) {
    auto ellipse = std::dynamic_pointer_cast<Ellipse2D>(other);
    if (!ellipse) return false;
    center = ellipse->center;
    semiMajorAxis = ellipse->semiMajorAxis;
    semiMinorAxis = ellipse->semiMinorAxis;
    rotationAngle = ellipse->rotationAngle;
    return true;
}

std::shared_ptr<std::vector<KeyPoint>> Ellipse2D::keyPoints() const {
    auto keys = std::make_shared<std::vector<KeyPoint>>();
    appendKeyPoint(*keys, KeyPoint::Kind::Center, center);
    return keys;
}

double mappedRotationAngle(PointMap const& map, double2 center, double rotationAngle) {
    const double2 u{std::cos(rotationAngle), std::sin(rotationAngle)};
    // The difference of two mapped points cancels any translation and leaves the mapped axis
    // direction.
    const double2 axis = map.position(center + u) - map.position(center);
    const double angle = std::atan2(axis.y, axis.x);
    // atan2 gives negative angles for the lower half plane; -π/2, for example, becomes 3π/2.
    return angle < 0 ? angle + kTwoPi : angle;
}

void Ellipse2D::applyPointMap(PointMap const& map) {
    // The angle is measured at the old centre, so this must come before the centre moves.
    rotationAngle = mappedRotationAngle(map, center, rotationAngle);
    center = map.position(center);
}

std::optional<Ellipse2D> Ellipse2D::ellipseFrom3Points(double2 c, double2 a, double2 q) {
    double r1 = simd::distance(c, a);
    if (r1 == 0) return std::nullopt;
    const double2 u = (a - c) / r1;
    const double2 n{-u.y, u.x};
    // Only the part of q perpendicular to the first axis counts. With c = (0,0), a = (2,0) and q =
    // (1,3), foot is (0,3), which gives semi-axes 3 and 2 and a rotation of π/2.
    const double2 foot = c + n * (simd::dot(q - c, n) / simd::dot(n, n));
    double r2 = simd::distance(c, foot);
    // This happens when q lies on the line through c and a.
    if (r2 == 0) return std::nullopt;
    // Zero radii are already rejected; tiny ones are raised so that later divisions by a semi-axis
    // stay usable.
    r1 = std::max(r1, kSmallestRadius);
    r2 = std::max(r2, kSmallestRadius);
    const bool firstIsMajor = r1 > r2;
    const double2 majorEnd = firstIsMajor ? a : foot;
    Ellipse2D ellipse(c, firstIsMajor ? r1 : r2, firstIsMajor ? r2 : r1, polarAngle(majorEnd, c));
    return ellipse;
}

}  // namespace zp
