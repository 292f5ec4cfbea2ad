// The full 3D circle, flattened through a 2D circle in its own plane so that it
// follows the same display tolerances as sketch circles.
#include "engine/geometry3d/circle3d.h"

#include "engine/geometry2d/circle2d.h"
#include "engine/workplane.h"

namespace zp {

std::shared_ptr<std::vector<double3>> Circle3D::flatten() const {
    const auto frame = usableFrame(Workplane::fromOriginAndNormal(center, normal));
    if (!frame) return std::make_shared<std::vector<double3>>();
    const Circle2D circle(mapIntoWorkplane(center, *frame), radius);
    return circle.transformedFlatten3D(frame->toWorld);
}

std::shared_ptr<Geometry2D> Circle3D::transformTo2D(Workplane const& workplane) const {
    auto circle = std::make_shared<Circle2D>(mapIntoWorkplane(center, workplane), radius);
    circle->isReversed = isReversed;
    return circle;
}

}  // namespace zp
