// The quadratic Bezier curve.
#include "engine/geometry2d/quadraticbezier2d.h"

#include "engine/geometry2d/bezierflattening.h"
#include "engine/geometry2d/flatteningtolerances.h"
#include "engine/geometry2d/pointmap.h"
#include "engine/geometry2d/vector2d.h"

namespace zp {

std::shared_ptr<std::vector<double2>> QuadraticBezier2D::flatten() const {
    auto points = std::make_shared<std::vector<double2>>();
    flattenQuadraticBezier(p0, p1, p2, *points, currentFlatteningTolerances().chordal);
    return points;
}

// Takes over the three points only. A null pointer or another kind of geometry fails the cast,
// returns false and leaves this curve as it was.
bool QuadraticBezier2D::update(std::shared_ptr<Geometry2D> const& other) {
    auto source = dynamic_cast<QuadraticBezier2D const*>(other.get());
    if (!source) return false;
    p0 = source->p0;
    p1 = source->p1;
    p2 = source->p2;
    return true;
}

// The weights s², 2st and t² add up to 1. At t = 0.5 they are 0.25, 0.5 and 0.25, so (0,0), (2,4),
// (4,0) give (2,2).
std::optional<double2> QuadraticBezier2D::pointAt(double t) const {
    if (!(t >= 0 && t <= 1)) return std::nullopt;
    const double s = 1 - t;
    return finiteOrNothing(s * s * p0 + 2 * s * t * p1 + t * t * p2);
}

std::shared_ptr<std::vector<KeyPoint>> QuadraticBezier2D::keyPoints() const {
    auto list = std::make_shared<std::vector<KeyPoint>>();
    for (double2 p : {p0, p1, p2}) appendKeyPoint(*list, KeyPoint::Kind::Center, p);
    return list;
}

// Swapping the ends is enough, because the weight of p1 is the same for t and 1 - t: the reversed
// curve at t is this one at 1 - t.
std::shared_ptr<Geometry2D> QuadraticBezier2D::reversedGeometry() const {
    auto reversed = std::make_shared<QuadraticBezier2D>(*this);
    std::swap(reversed->p0, reversed->p2);
    return reversed;
}

// Mapping the three points maps the whole curve, since PointMap holds w at 1 and each step is
// therefore affine.
void QuadraticBezier2D::applyPointMap(PointMap const& map) {
    p0 = map.position(p0);
    p1 = map.position(p1);
    p2 = map.position(p2);
}

}  // namespace zp
