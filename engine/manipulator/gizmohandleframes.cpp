// Handle frames from the engine's view plane: only its normal (the viewing direction) is read.
#include "engine/manipulator/gizmohandleframes.h"

#include "engine/engine.h"
#include "engine/manipulator/manipulator3d.h"
#include "engine/workplane.h"

namespace zp {

float4x4 arrowHandleModelMatrix(double3 position, double3 direction) {
    auto const& view = Engine::shared().viewWorkplane;
    double3 up = -view.normal;
    // An arrow along the line of sight takes the screen's up, so it is drawn end-on
    // rather than collapsing to nothing.
    if (simd::length(simd::cross(simd::normalize(direction), simd::normalize(up))) < 1e-6) up = view.yAxis;
    return Manipulator3D::screenScaleMatrix(Workplane::fromOriginNormalAndUp(position, direction, up));
}

float4x4 originHandleModelMatrix(double3 position) {
    const Workplane facing = Workplane::fromOriginAndNormal(position, -Engine::shared().viewWorkplane.normal);
    return Manipulator3D::screenScaleMatrix(Workplane::fromOriginNormalAndUp(position, facing.yAxis, facing.normal));
}

}  // namespace zp
