// Edge-distance picking of gizmo meshes in single precision, as they are drawn.
#include "engine/manipulator/gizmopicking.h"

#include "engine/manipulator/symbol3d.h"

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
    const double4x4 camera = simd::convert<double>(event.cameraMatrix);
    const auto depth = [&camera](double3 p) { return (camera * double4(p, 1.0)).w; };
    const double depthAtOrigin = depth(event.rayOrigin);
    // Without a direction or with the origin on the camera plane there is no scale to apply.
    if (!(directionLength > 0) || !(std::fabs(depthAtOrigin) > 1e-12) || !std::isfinite(depthAtOrigin))
        return std::nullopt;
    const double toleranceAtUnitDepth = tolerance / depthAtOrigin;
    const float3 o = simd::convert<float>(event.rayOrigin);
    const float3 d = simd::convert<float>(rayDirection);
    const double3 origin = simd::convert<double>(o);

    const auto place = [&model](float3 p) { return (model * float4(p, 1.0f)).xyz(); };
    for (auto const& triangle : *symbol.triangles) {
        const float3 corners[3] = {place(triangle.p0), place(triangle.p1), place(triangle.p2)};
        for (int edge = 0; edge < 3; ++edge) {
            const double3 e =
                simd::convert<double>(closestPointOnSegmentToRay(o, d, corners[edge], corners[(edge + 1) % 3]));
            const double distance = simd::length(simd::cross(rayDirection, origin - e)) / directionLength;
            if (toleranceAtUnitDepth * depth(e) >= distance) return distance;
        }
    }
    return std::nullopt;
}

std::optional<double> pickGizmoSymbol3D(std::shared_ptr<Symbol3D> const& symbol, float4x4 const& model,
                                        TouchEvent const& event, double3 rayDirection, double tolerance) {
    if (!symbol) return std::nullopt;
    return pickGizmoSymbol3D(*symbol, model, event, rayDirection, tolerance);
}

}  // namespace zp
