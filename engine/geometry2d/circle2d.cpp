// The circle.
#include "engine/geometry2d/circle2d.h"

#include "engine/geometry2d/arcflattening.h"
#include "engine/geometry2d/flatteningtolerances.h"
#include "engine/geometry2d/pointmap.h"
#include "engine/geometry2d/vector2d.h"

#include <algorithm>
#include <cmath>

namespace zp {

// Evaluates and flattens a circle given by centre and radius. Points come from one formula, the
// centre plus the radius times (cos, sin) of an angle; pointAt feeds it a fraction of a turn,
// while projection feeds it a polar angle. Flattening reads the current tolerances at each call
// and goes through the arc flattening. Transforms and updates write to the stored centre and
// radius, and nothing derived from them is cached.
double2 pointOnCircle(double2 center, double radius, double angle) {
    return center + radius * double2{std::cos(angle), std::sin(angle)};
}

double2 pointOnCircle(Circle2D const& circle, double angle) { return pointOnCircle(circle.center, circle.radius, angle); }

std::shared_ptr<std::vector<double2>> Circle2D::flatten() const {
    const auto tolerances = currentFlatteningTolerances();
    auto points = circle2DtoPolyline2D(*this, tolerances.chordal, tolerances.angle);
    // The list was made for this call, so it can be reversed in place.
    if (isReversed) std::reverse(points->begin(), points->end());
    return points;
}

std::optional<std::vector<double>> Circle2D::parametersAt(double2 point, double tolerance) const {
    // The negated comparison also catches NaN distances. A miss is an empty list, not an absent
    // value.
    if (!(std::abs(simd::distance(point, center) - radius) <= tolerance)) return std::vector<double>{};
    return std::vector<double>{polarAngle(point, center)};
}

bool Circle2D::update(std::shared_ptr<Geometry2D> const& other) {
    auto source = dynamic_cast<Circle2D const*>(other.get());
    // A null pointer or another curve type fails the cast and leaves this circle unchanged.
    if (!source) return false;
    center = source->center;
    radius = source->radius;
    return true;
}

std::optional<double2> Circle2D::pointAt(double t) const {
    if (!(t >= 0 && t <= 1)) return std::nullopt;
    return finiteOrNothing(pointOnCircle(*this, kTwoPi * t));
}

std::optional<double2> Circle2D::normalAt(double angle) const {
    if (!std::isfinite(angle)) return std::nullopt;
    return double2{std::cos(angle), std::sin(angle)};
}

std::shared_ptr<std::vector<KeyPoint>> Circle2D::keyPoints() const {
    auto list = std::make_shared<std::vector<KeyPoint>>();
    appendKeyPoint(*list, KeyPoint::Kind::Center, center);
    return list;
}

double Circle2D::calcCurveLength() const {
    const double length = kTwoPi * radius;
    return std::isfinite(length) ? length : 0;
}

double2 Circle2D::projectPointOnCircle(double2 p) const { return pointOnCircle(*this, polarAngle(p, center)); }

// Only the centre goes through the map; the radius keeps its value.
void Circle2D::applyPointMap(PointMap const& map) { center = map.position(center); }

}  // namespace zp
