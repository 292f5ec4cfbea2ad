// The infinite line.
#include "engine/geometry2d/line2d.h"

#include "engine/geometry2d/pointmap.h"
#include "engine/geometry2d/vector2d.h"

namespace zp {

// Evaluates, reverses and maps a line held as a base point and a direction, with t counted in
// multiples of that direction.
std::optional<double2> Line2D::pointAt(double t) const { return finiteOrNothing(point + t * direction); }

std::shared_ptr<std::vector<KeyPoint>> Line2D::keyPoints() const {
    auto list = std::make_shared<std::vector<KeyPoint>>();
    appendKeyPoint(*list, KeyPoint::Kind::EndPoint, point);
    return list;
}

std::shared_ptr<Geometry2D> Line2D::reversedGeometry() const {
    auto reversed = std::make_shared<Line2D>(*this);
    // The base point stays, so the old point at t is now found at -t.
    reversed->direction = -direction;
    return reversed;
}

void Line2D::applyPointMap(PointMap const& map) {
    point = map.position(point);
    direction = map.direction(direction);
}

}  // namespace zp
