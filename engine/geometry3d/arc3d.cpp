// The open 3D arc, flattened through a 2D arc in a frame whose normal is the arc's
// and whose y axis points at the start point.
#include "engine/geometry3d/arc3d.h"

#include "engine/geometry2d/arc2d.h"
#include "engine/workplane.h"

namespace zp {

namespace {

// The arc as a 2D arc in a frame: centre, start and end mapped, radius the mapped distance.
Arc2D arcInFrame(Arc3D const& arc, Workplane const& frame) {
    const double2 c = mapIntoWorkplane(arc.center, frame);
    const double2 s = mapIntoWorkplane(arc.startPoint, frame);
    const double2 e = mapIntoWorkplane(arc.endPoint, frame);
    return Arc2D(c, simd::distance(c, s), s, e);
}

}  // namespace

std::shared_ptr<std::vector<double3>> Arc3D::flatten() const {
    const double3 towardsStart = simd::normalize(startPoint - center);
    const auto frame = usableFrame(Workplane::fromOriginNormalAndUp(center, normal, towardsStart));
    if (!frame) return std::make_shared<std::vector<double3>>();
    return arcInFrame(*this, *frame).transformedFlatten3D(frame->toWorld);
}

std::shared_ptr<Geometry2D> Arc3D::transformTo2D(Workplane const& workplane) const {
    auto arc = std::make_shared<Arc2D>(arcInFrame(*this, workplane));
    arc->isReversed = isReversed;
    return arc;
}

}  // namespace zp
