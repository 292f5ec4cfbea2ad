// Quaternion arithmetic of the view; see quaternion.h.
#include "app/view3d/quaternion.h"

#include <cmath>

namespace view3d {

Quaternion quaternionFromAngleAxis(float angle, float3 axis) {
    const float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

Quaternion operator*(Quaternion a, Quaternion b) {
    const float3 av = a.vector(), bv = b.vector();
    const float3 v = bv * a.w + av * b.w + simd::cross(av, bv);
    return {v.x, v.y, v.z, a.w * b.w - simd::dot(av, bv)};
}

float length(Quaternion q) { return simd::length(q.components()); }

Quaternion normalized(Quaternion q) {
    const float l = length(q);
    if (!(l > 0)) return Quaternion::identity();
    return Quaternion::fromComponents(q.components() / l);
}

namespace {

// Accurate for directions at most 90 degrees apart.
Quaternion reducedArc(float3 from, float3 to) {
    const float3 half = simd::normalize(from + to);
    const float3 v = simd::cross(from, half);
    return {v.x, v.y, v.z, simd::dot(from, half)};
}

}  // namespace

Quaternion shortestArc(float3 from, float3 to) {
    if (simd::dot(from, to) >= 0) return reducedArc(from, to);
    // More than 90 degrees apart: go through the halfway direction in two steps.
    const float3 sum = simd::normalize(from) + simd::normalize(to);
    if (simd::length_squared(sum) <= 1e-12f) {
        // Opposite: a half turn about an axis perpendicular to `from`, built with
        // the world axis along which `from` is smallest.
        const float ax = std::fabs(from.x), ay = std::fabs(from.y), az = std::fabs(from.z);
        float3 e{0, 0, 1};
        if (ax <= ay && ax <= az) e = {1, 0, 0};
        else if (ay <= az) e = {0, 1, 0};
        const float3 axis = simd::normalize(simd::cross(from, e));
        return {axis.x, axis.y, axis.z, 0};
    }
    const float3 half = simd::normalize(sum);
    return reducedArc(half, to) * reducedArc(from, half);
}

Quaternion rebuiltFromAngleAxis(Quaternion q) {
    const float3 v = q.vector();
    const float l = simd::length(v);
    if (!(l > 0)) return Quaternion::identity();
    const float angle = 2 * std::atan2(l, q.w);
    return quaternionFromAngleAxis(angle, v / l);
}

float4x4 rotationMatrix(Quaternion q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    float4x4 r;
    r[0] = {x * x - y * y - z * z + w * w, 2 * (x * y + z * w), 2 * (x * z - y * w), 0};
    r[1] = {2 * (x * y - z * w), y * y - z * z + w * w - x * x, 2 * (y * z + x * w), 0};
    r[2] = {2 * (z * x + y * w), 2 * (y * z - x * w), z * z + w * w - x * x - y * y, 0};
    r[3] = {0, 0, 0, 1};
    return r;
}

float3 rotate(Quaternion q, float3 v) {
    const float3 u = q.vector();
    // v + 2w (u x v) + 2 u x (u x v)
    const float3 t = simd::cross(u, v) * 2.0f;
    return v + t * q.w + simd::cross(u, t);
}

}  // namespace view3d
