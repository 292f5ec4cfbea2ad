// Elliptical arcs: evaluation over the counter-clockwise sweep from start to end,
// transforms, reversal by swapping the ends, and flattening through NURBS.
#include "engine/geometry2d/ellipticalarc2d.h"

#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/pointmap.h"
#include "engine/geometry2d/vector2d.h"

#include <algorithm>

namespace zp {

// Evaluates and transforms a piece of an ellipse whose extent is stored as two points, not as
// angles. Each evaluation rebuilds the whole ellipse and recovers the eccentric angles of both
// ends from it. Flattening instead hands a copy to the NURBS conversion and uses the polyline of
// the result.
std::optional<double2> EllipticalArc2D::pointAt(double t) const {
    if (!(t >= 0 && t <= 1)) return std::nullopt;
    const Ellipse2D whole = ellipse();
    const double start = whole.eccentricAngle(startPoint);
    // Wrapping keeps the sweep counter-clockwise across angle 0: from 270° to 90° the difference
    // of -180° becomes 180°, and t = 0.5 lands at 360°. Coincident ends give a sweep of 0, so
    // every t yields the same point.
    const double sweep = normalizedAngle(whole.eccentricAngle(endPoint) - start);
    return finiteOrNothing(whole.pointOnEllipse(start + t * sweep));
}

std::shared_ptr<std::vector<double2>> EllipticalArc2D::flatten() const {
    auto nurbs = Nurbs2D::makeNurbs2DFromEllipticalArc2D(std::make_shared<EllipticalArc2D>(*this));
    // Callers must handle null here, which is distinct from an empty list.
    if (!nurbs) return nullptr;
    auto points = nurbs->flatten();
    if (isReversed) std::reverse(points->begin(), points->end());
    return points;
}

bool EllipticalArc2D::update(std::shared_ptr<Geometry2D> const& other) {
    auto arc = std::dynamic_pointer_cast<EllipticalArc2D>(other);
    // A whole Ellipse2D is refused as well, since the two classes are siblings.
    if (!arc) return false;
    center = arc->center;
    semiMajorAxis = arc->semiMajorAxis;
    semiMinorAxis = arc->semiMinorAxis;
    rotationAngle = arc->rotationAngle;
    startPoint = arc->startPoint;
    endPoint = arc->endPoint;
    return true;
}

std::shared_ptr<std::vector<KeyPoint>> EllipticalArc2D::keyPoints() const {
    auto keys = std::make_shared<std::vector<KeyPoint>>();
    appendKeyPoint(*keys, KeyPoint::Kind::Center, center);
    appendKeyPoint(*keys, KeyPoint::Kind::EndPoint, startPoint);
    appendKeyPoint(*keys, KeyPoint::Kind::EndPoint, endPoint);
    return keys;
}

std::shared_ptr<Geometry2D> EllipticalArc2D::reversedGeometry() const {
    auto reversed = std::make_shared<EllipticalArc2D>(*this);
    std::swap(reversed->startPoint, reversed->endPoint);
    return reversed;
}

void EllipticalArc2D::applyPointMap(PointMap const& map) {
    // Must run before the centre is replaced, because it measures the axis from the old centre.
    rotationAngle = mappedRotationAngle(map, center, rotationAngle);
    center = map.position(center);
    // The ends are mapped as free points and not projected back onto the ellipse; pointAt uses
    // only their angles.
    startPoint = map.position(startPoint);
    endPoint = map.position(endPoint);
}

}  // namespace zp
