// The straight 3D edge.
#include "engine/geometry3d/segment3d.h"

#include "engine/geometry2d/segment2d.h"
#include "engine/workplane.h"

namespace zp {

// The ends are passed on even when they are not finite, unlike in Segment2D::flatten.
std::shared_ptr<std::vector<double3>> Segment3D::flatten() const {
    return std::make_shared<std::vector<double3>>(std::vector<double3>{startPoint, endPoint});
}

// An edge along the plane's normal maps both ends to one point, giving a segment without length.
std::shared_ptr<Geometry2D> Segment3D::transformTo2D(Workplane const& workplane) const {
    return std::make_shared<Segment2D>(mapIntoWorkplane(startPoint, workplane), mapIntoWorkplane(endPoint, workplane));
}

}  // namespace zp
