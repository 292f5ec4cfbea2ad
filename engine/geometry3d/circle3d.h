// The closed circular edge of a body: a full circle around its centre in the plane
// of its normal.
#pragma once

#include "engine/geometry3d/geometry3d.h"

namespace zp {

class Circle3D : public Geometry3D {
public:
    double3 center;
    double3 normal;  // unit vector
    double radius = 0;
    double3 refDirection;  // the kernel circle's reference direction; kept, not used here

    Circle3D(double3 center, double3 normal, double radius, double3 refDirection = {})
        : center(center), normal(normal), radius(radius), refDirection(refDirection) {}

    // The 2D circle's polyline in a frame at the centre, carried into world coordinates;
    // empty when the normal gives no plane.
    std::shared_ptr<std::vector<double3>> flatten() const override;
    // A Circle2D at the mapped centre with the same radius; isReversed carries over.
    std::shared_ptr<Geometry2D> transformTo2D(Workplane const& workplane) const override;
};

}  // namespace zp
