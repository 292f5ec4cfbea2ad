// The shared part of the 3D curves: single-precision flattening and the mapping of
// world points into a work plane.
#include "engine/geometry3d/geometry3d.h"

#include "engine/workplane.h"

#include <cmath>

namespace zp {

std::shared_ptr<std::vector<float4>> Geometry3D::flattenFloat() const {
    auto result = std::make_shared<std::vector<float4>>();
    const auto points = flatten();
    if (!points) return result;
    result->reserve(points->size());
    for (const auto& p : *points) result->push_back(float4(float(p.x), float(p.y), float(p.z), 0.0f));
    return result;
}

double2 mapIntoWorkplane(double3 p, Workplane const& workplane) {
    const double4 local = workplane.toLocal * double4(p, 1);
    return {local.x, local.y};
}

std::optional<Workplane> usableFrame(Workplane const& frame) {
    // normalize() leaves a zero vector at zero length, so a missing axis shows here.
    for (const double3& axis : {frame.xAxis, frame.yAxis, frame.normal})
        if (!(std::abs(simd::length(axis) - 1.0) < 1e-6)) return std::nullopt;
    for (const auto& matrix : {frame.toWorld, frame.toLocal})
        for (const auto& column : matrix.columns)
            if (!std::isfinite(column.x) || !std::isfinite(column.y) || !std::isfinite(column.z) ||
                !std::isfinite(column.w))
                return std::nullopt;
    return frame;
}

}  // namespace zp
