// The arc: evaluation, flattening in its orientation, key points and parameters.
#include "engine/geometry2d/arc2d.h"

#include "engine/geometry2d/arcflattening.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/flatteningtolerances.h"
#include "engine/geometry2d/pointmap.h"
#include "engine/geometry2d/vector2d.h"

#include <algorithm>
#include <cmath>

namespace zp {

std::shared_ptr<std::vector<double2>> Arc2D::flatten() const {
    const auto tolerances = currentFlatteningTolerances();
    if (!isReversed) return arc2DtoPolyline2D(*this, tolerances.chordal, tolerances.angle);
    // Clockwise from start to end is the counter-clockwise arc from end to start, backwards.
    const Arc2D counterClockwise(center, simd::distance(center, endPoint), endPoint, startPoint);
    auto points = arc2DtoPolyline2D(counterClockwise, tolerances.chordal, tolerances.angle);
    std::reverse(points->begin(), points->end());
    return points;
}

std::optional<std::vector<double>> Arc2D::parametersAt(double2 point, double tolerance) const {
    // Written as a negated <= so that a NaN distance also ends in an empty list. The tolerance
    // covers only the distance from the circle, not the angle past an end.
    if (!(std::abs(simd::distance(point, center) - radius) <= tolerance)) return std::vector<double>{};
    const double aStart = polarAngle(startPoint, center);
    const double aEnd = polarAngle(endPoint, center);
    const double aPoint = polarAngle(point, center);
    // An end angle below the start means the arc passes the wrap of the polar angle, so a full
    // turn is added. With start 270, end 90 and point 0 degrees, sweep is 180, delta is 90 and t
    // is 0.5.
    const double sweep = aEnd < aStart ? aEnd - aStart + kTwoPi : aEnd - aStart;
    const double delta = aPoint < aStart ? aPoint - aStart + kTwoPi : aPoint - aStart;
    const double t = delta / sweep;
    // When the ends coincide, sweep is 0 and t is infinite or NaN, so this test fails and the list
    // stays empty.
    if (t >= 0 && t <= 1) return std::vector<double>{t};
    return std::vector<double>{};
}

bool Arc2D::update(std::shared_ptr<Geometry2D> const& other) {
    // A null pointer or another kind of geometry gives null here, and this arc stays unchanged.
    auto source = dynamic_cast<Arc2D const*>(other.get());
    if (!source) return false;
    center = source->center;
    radius = source->radius;
    startPoint = source->startPoint;
    endPoint = source->endPoint;
    return true;
}

std::optional<double2> Arc2D::pointAt(double t) const {
    if (!(t >= 0 && t <= 1)) return std::nullopt;
    const double2 s = startPoint - center;
    const double2 e = endPoint - center;
    const double startAngle = polarAngle(startPoint, center);
    // t is a fraction of this sweep, as in parametersAt: on an arc from 0 to 90 degrees, 0.5 is
    // the point at 45.
    const double sweep = normalizedAngle(std::atan2(e.y, e.x) - std::atan2(s.y, s.x));
    return finiteOrNothing(pointOnCircle(center, radius, startAngle + t * sweep));
}

std::shared_ptr<std::vector<KeyPoint>> Arc2D::keyPoints() const {
    auto list = std::make_shared<std::vector<KeyPoint>>();
    appendKeyPoint(*list, KeyPoint::Kind::Center, center);
    for (double2 end : {startPoint, endPoint}) {
        // Outward radial direction b: the normal points to the centre, the tangent is b
        // turned clockwise (counter-clockwise for a reversed arc).
        const auto b = unitOrNothing(end - center);
        std::optional<double2> tangent, normal;
        // An end without a radial direction is still listed, but with no tangent or normal.
        if (b) {
            normal = -*b;
            tangent = isReversed ? turnedLeft(*b) : turnedRight(*b);
        }
        appendKeyPoint(*list, KeyPoint::Kind::EndPoint, end, tangent, normal);
    }
    return list;
}

double Arc2D::calcCurveLength() const {
    const double length = radius * arcAngle();
    return std::isfinite(length) ? length : 0;
}

double Arc2D::arcAngle() const {
    // Both vectors point from the arc to the centre, half a turn from the outward ones, so the
    // angle between them is the same.
    const auto toStart = simd::normalize(center - startPoint);
    const auto toEnd = simd::normalize(center - endPoint);
    return counterClockwiseAngle(toStart, toEnd);
}

std::optional<double2> Arc2D::projectPointOnArc(double2 p) const {
    const double aStart = polarAngle(startPoint, center);
    const double aEnd = polarAngle(endPoint, center);
    const double aPoint = polarAngle(p, center);
    // When the start angle is above the end angle, the arc crosses the wrap and either side will
    // do: from 350 to 10 degrees, 355 and 5 lie on it and 180 does not.
    const bool onArc = aStart <= aEnd ? (aStart <= aPoint && aPoint <= aEnd) : (aPoint >= aStart || aPoint <= aEnd);
    if (!onArc) return std::nullopt;
    return finiteOrNothing(pointOnCircle(center, radius, aPoint));
}

std::shared_ptr<Geometry2D> Arc2D::reversedGeometry() const {
    auto reversed = std::make_shared<Arc2D>(*this);
    // The new start is the old end, so the radius is measured there. The values are read from this
    // arc, not from the copy, so the swap needs no temporary.
    reversed->radius = simd::distance(center, endPoint);
    reversed->startPoint = endPoint;
    reversed->endPoint = startPoint;
    return reversed;
}

void Arc2D::applyPointMap(PointMap const& map) {
    center = map.position(center);
    startPoint = map.position(startPoint);
    endPoint = map.position(endPoint);
}

}  // namespace zp
