// Edge-distance picking of gizmo meshes in single precision, as they are drawn.
#include "engine/manipulator/gizmopicking.h"

#include "engine/manipulator/symbol3d.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace zp {

float3 closestPointOnSegmentToRay(float3 o, float3 d, float3 a, float3 b) {
    const float dd = simd::dot(d, d);
    const float3 u = a - o;
    const float3 v = b - o;
    const float3 uAcross = u - d * (simd::dot(d, u) / dd);
    const float3 vAcross = v - d * (simd::dot(d, v) / dd);
    const float3 along = vAcross - uAcross;
    if (simd::length(along) < 1e-8f) return (a + b) * 0.5f;
    const float s = simd::dot(-u, along) / simd::dot(along, along);
    if (s > 1) return b;
    if (s < 0) return a;
    return a + (b - a) * s;
}

std::optional<double> pickGizmoSymbol3D(Symbol3D const& symbol, float4x4 const& model, TouchEvent const& event,
                                        double3 rayDirection, double tolerance) {
    if (!symbol.triangles || symbol.triangles->empty()) return std::nullopt;
    const double directionLength = simd::length(rayDirection);
    // Only the clip depth w is needed: the fourth row of the camera matrix.
    const double4 wRow{event.cameraMatrix[0].w, event.cameraMatrix[1].w, event.cameraMatrix[2].w,
                       event.cameraMatrix[3].w};
    const auto depth = [&wRow](double3 p) { return wRow.x * p.x + wRow.y * p.y + wRow.z * p.z + wRow.w; };
    const double depthAtOrigin = depth(event.rayOrigin);
    // Without a direction or with the origin on the camera plane there is no scale to apply.
    if (!(directionLength > 0) || !(std::fabs(depthAtOrigin) > 1e-12) || !std::isfinite(depthAtOrigin))
        return std::nullopt;
    const double toleranceAtUnitDepth = tolerance / depthAtOrigin;
    const float3 o = simd::convert<float>(event.rayOrigin);
    const float3 d = simd::convert<float>(rayDirection);
    const double3 origin = simd::convert<double>(o);

    const auto place = [&model](float3 p) { return (model * float4(p, 1.0f)).xyz(); };
    const double3 unitDirection = rayDirection / directionLength;
    const auto distanceToRaySquared = [&](double3 p) {
        return simd::length_squared(simd::cross(unitDirection, origin - p));
    };
    // The nearest qualifying edge: handles of one gizmo are told apart by it, and the
    // first one in mesh order could lie anywhere on a handle under the pointer.
    std::optional<double> nearest;
    for (auto const& triangle : *symbol.triangles) {
        const float3 corners[3] = {place(triangle.p0), place(triangle.p1), place(triangle.p2)};
        // Skip a triangle that lies wholly outside the tolerance: no edge point is nearer the
        // ray than its centre less its radius, and the scaled tolerance, affine along an
        // edge, is largest at a corner.
        const double3 c[3] = {simd::convert<double>(corners[0]), simd::convert<double>(corners[1]),
                              simd::convert<double>(corners[2])};
        const double3 centre = (c[0] + c[1] + c[2]) / 3.0;
        double radiusSquared = 0, largestTolerance = -DBL_MAX;
        for (auto const& corner : c) {
            radiusSquared = std::max(radiusSquared, simd::length_squared(corner - centre));
            largestTolerance = std::max(largestTolerance, toleranceAtUnitDepth * depth(corner));
        }
        const double reach = (std::sqrt(radiusSquared) + largestTolerance) * (1 + 1e-6);
        if (reach < 0 || distanceToRaySquared(centre) > reach * reach) continue;
        for (int edge = 0; edge < 3; ++edge) {
            const double3 e =
                simd::convert<double>(closestPointOnSegmentToRay(o, d, corners[edge], corners[(edge + 1) % 3]));
            const double distance = simd::length(simd::cross(rayDirection, origin - e)) / directionLength;
            if (toleranceAtUnitDepth * depth(e) >= distance && (!nearest || distance < *nearest)) nearest = distance;
        }
    }
    return nearest;
}

std::optional<double> pickGizmoSymbol3D(std::shared_ptr<Symbol3D> const& symbol, float4x4 const& model,
                                        TouchEvent const& event, double3 rayDirection, double tolerance) {
    if (!symbol) return std::nullopt;
    return pickGizmoSymbol3D(*symbol, model, event, rayDirection, tolerance);
}

}  // namespace zp
