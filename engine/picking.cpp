/*
 * Intersects a ray with a triangle and finds the point of a segment nearest to a ray's line.
 * Neither function normalises the direction, so the triangle's result counts multiples of its
 * length. The matrix helpers work in single precision.
 */
#include "engine/picking.h"

#include <cmath>

namespace zp {

std::optional<float> intersectRayTriangle(double3 const& rayOrigin, double3 const& rayDirection, float3 const& p0,
                                          float3 const& p1, float3 const& p2) {
    const float3 origin = simd::convert<float>(rayOrigin);
    const float3 direction = simd::convert<float>(rayDirection);
    const float3 e1 = p1 - p0;
    const float3 e2 = p2 - p0;
    const float3 p = simd::cross(direction, e2);
    const float det = simd::dot(e1, p);
    // Near zero the ray runs parallel to the triangle's plane or the triangle has hardly any area.
    if (std::fabs(det) < 2.220446e-16f) return std::nullopt;
    const double inv = 1.0 / double(det);
    const float3 t = origin - p0;
    const double u = inv * double(simd::dot(t, p));
    if (u < 0 || u > 1) return std::nullopt;
    const float3 q = simd::cross(t, e1);
    const double v = inv * double(simd::dot(direction, q));
    if (v < 0 || u + v > 1) return std::nullopt;
    return float(inv * double(simd::dot(e2, q)));
}

double3 closestPointOnSegmentToRay(double3 const& r, double3 const& d, double3 const& a, double3 const& b) {
    const double dd = simd::dot(d, d);
    auto offset = [&](double3 const& e) {
        const double3 fromOrigin = e - r;
        return fromOrigin - d * (simd::dot(fromOrigin, d) / dd);
    };
    // Removing the part along d leaves a flat problem. With r = 0, d = (0,0,2), a = (-1,1,5) and b
    // = (3,1,9), the offsets are (-1,1,0) and (3,1,0), s is 4/16 = 0.25 and the result is (0,1,6).
    const double3 oa = offset(a);
    const double3 ob = offset(b);
    const double3 along = ob - oa;
    if (simd::length(along) < 1e-8) return (a + b) * 0.5;
    const double s = simd::dot(r - a, along) / simd::dot(along, along);
    if (s > 1) return b;
    if (s < 0) return a;
    return a + (b - a) * s;
}

float4x4 toFloat4x4(double4x4 const& m) { return simd::convert<float>(m); }

float clipDepth(float4x4 const& c, double3 const& p) {
    // Only the matrix's bottom row is needed, with p's fourth coordinate taken as 1.
    return c[0].w * float(p.x) + c[1].w * float(p.y) + c[2].w * float(p.z) + c[3].w;
}

}  // namespace zp
