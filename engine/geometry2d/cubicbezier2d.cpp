// The cubic Bezier curve.
#include "engine/geometry2d/cubicbezier2d.h"

#include "engine/geometry2d/bezierflattening.h"
#include "engine/geometry2d/flatteningtolerances.h"
#include "engine/geometry2d/pointmap.h"
#include "engine/geometry2d/vector2d.h"

namespace zp {

// Holds a cubic Bezier curve as four control points and derives everything else from them on
// demand. Flattening subdivides the control points against the current chordal tolerance, while
// pointAt evaluates the polynomial directly. Transforms, updates and reversal only rewrite control
// points, so no other state has to be kept in step.
std::shared_ptr<std::vector<double2>> CubicBezier2D::flatten() const {
    auto points = std::make_shared<std::vector<double2>>();
    flattenCubicBezier(p0, p1, p2, p3, *points, currentFlatteningTolerances().chordal);
    return points;
}

bool CubicBezier2D::update(std::shared_ptr<Geometry2D> const& other) {
    auto source = dynamic_cast<CubicBezier2D const*>(other.get());
    if (!source) return false;
    p0 = source->p0;
    p1 = source->p1;
    p2 = source->p2;
    p3 = source->p3;
    return true;
}

std::optional<double2> CubicBezier2D::pointAt(double t) const {
    if (!(t >= 0 && t <= 1)) return std::nullopt;
    const double s = 1 - t;
    // The weights sum to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    return finiteOrNothing(s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3);
}

std::shared_ptr<std::vector<KeyPoint>> CubicBezier2D::keyPoints() const {
    auto list = std::make_shared<std::vector<KeyPoint>>();
    appendKeyPoint(*list, KeyPoint::Kind::EndPoint, p0);
    appendKeyPoint(*list, KeyPoint::Kind::ControlPoint, p1);
    appendKeyPoint(*list, KeyPoint::Kind::ControlPoint, p2);
    appendKeyPoint(*list, KeyPoint::Kind::EndPoint, p3);
    return list;
}

std::shared_ptr<Geometry2D> CubicBezier2D::reversedGeometry() const {
    auto reversed = std::make_shared<CubicBezier2D>(*this);
    // Both pairs must be swapped: the result at t is then the old curve at 1 - t. Since the points
    // themselves run backwards, flatten needs no reversal step.
    std::swap(reversed->p0, reversed->p3);
    std::swap(reversed->p1, reversed->p2);
    return reversed;
}

// An affine map of the control points maps the whole curve, so no point between them needs
// treatment.
void CubicBezier2D::applyPointMap(PointMap const& map) {
    p0 = map.position(p0);
    p1 = map.position(p1);
    p2 = map.position(p2);
    p3 = map.position(p3);
}

}  // namespace zp
