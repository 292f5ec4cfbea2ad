// Decomposition and recomposition of view matrices.
#include "app/view3d/decomposedmatrix.h"

#include <algorithm>
#include <cmath>

using simd::float3;
using simd::float4;
using simd::float4x4;

// Takes a view matrix apart by orthogonalising the rows of its 3x3 block, and multiplies the parts
// together again. The first three columns are normalised by c3.w, then each row gives up its share
// along the earlier rows as skew and its remaining length as scale. What is left is a pure
// rotation, stored as a quaternion. The singularity test has to come first, because the row
// lengths are used as divisors.
std::optional<DecomposedMatrix> DecomposedMatrix::of(const float4x4& matrix) {
    float4x4 m = matrix;
    const float w = m[3].w;
    if (w == 0) return std::nullopt;
    for (int c = 0; c < 3; ++c) m[c] = m[c] / w;
    if (simd::dot(m[0].xyz(), simd::cross(m[1].xyz(), m[2].xyz())) == 0) return std::nullopt;

    DecomposedMatrix d;
    if (m[0].w != 0 || m[1].w != 0 || m[2].w != 0) {
        float4x4 p = m;
        p[3] = {0, 0, 0, 1};
        d.perspective = simd::inverse(p) * float4(m[0].w, m[1].w, m[2].w, 1);
    }
    d.translation = m[3].xyz() / w;

    const float3 r0{m[0].x, m[1].x, m[2].x};
    const float3 r1{m[0].y, m[1].y, m[2].y};
    const float3 r2{m[0].z, m[1].z, m[2].z};

    d.scale.x = simd::length(r0);
    float3 k0 = r0 / d.scale.x;
    // With r0 = (2, 0, 0) and r1 = (3, 4, 0), k0 is (1, 0, 0) and skew.x is 3. Removing that part
    // leaves (0, 4, 0), so scale.y is 4 and skew.x ends as 3 / 4 = 0.75.
    d.skew.x = simd::dot(k0, r1);
    d.skew.y = simd::dot(k0, r2);
    const float3 r1p = r1 - k0 * d.skew.x;
    d.scale.y = simd::length(r1p);
    float3 k1 = r1p / d.scale.y;
    const float3 r2p = r2 - k0 * d.skew.y;
    d.skew.z = simd::dot(k1, r2p);
    const float3 r2pp = r2p - k1 * d.skew.z;
    d.scale.z = simd::length(r2pp);
    float3 k2 = r2pp / d.scale.z;
    d.skew.x /= d.scale.y;
    d.skew.y /= d.scale.z;
    d.skew.z /= d.scale.z;

    // A mirrored block leaves left-handed rows, which no quaternion can express. Negating all
    // three makes them a rotation and moves the mirroring into the scale, which is why
    // applyCameraChange can recognise it by a scale.x below 0.
    if (simd::dot(k0, simd::cross(k1, k2)) < 0) {
        d.scale = -d.scale;
        k0 = -k0;
        k1 = -k1;
        k2 = -k2;
    }

    // k0, k1 and k2 are the rows of the rotation.
    auto half = [](float v) { return 0.5f * std::sqrt(std::max(0.0f, v)); };
    view3d::Quaternion& q = d.quaternion;
    q.x = half(1 + k0.x - k1.y - k2.z);
    q.y = half(1 - k0.x + k1.y - k2.z);
    q.z = half(1 - k0.x - k1.y + k2.z);
    q.w = half(1 + k0.x + k1.y + k2.z);
    // The square roots lose the signs, so the off-diagonal pairs restore them, relative to a w
    // that is never negative.
    if (k1.z > k2.y) q.x = -q.x;
    if (k2.x > k0.z) q.y = -q.y;
    if (k0.y > k1.x) q.z = -q.z;
    return d;
}

// Each factor is multiplied on the right: perspective, translation, rotation, shears, scale. A
// point is therefore scaled first and translated after its rotation.
float4x4 DecomposedMatrix::matrix() const {
    float4x4 m = float4x4::identity();
    m[0].w = perspective.x;
    m[1].w = perspective.y;
    m[2].w = perspective.z;
    m[3].w = perspective.w;
    m[3] = m[3] + m[0] * translation.x + m[1] * translation.y + m[2] * translation.z;

    const float x = quaternion.x, y = quaternion.y, z = quaternion.z, w = quaternion.w;
    float4x4 r = float4x4::identity();
    r[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0};
    r[1] = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0};
    r[2] = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0};
    m = m * r;

    // The shear matrix keeps what the earlier steps wrote into it.
    float4x4 k = float4x4::identity();
    if (skew.z != 0) {
        k[2].y = skew.z;
        m = m * k;
    }
    if (skew.y != 0) {
        k[2].y = 0;
        k[2].x = skew.y;
        m = m * k;
    }
    if (skew.x != 0) {
        k[2].x = 0;
        k[1].x = skew.x;
        m = m * k;
    }

    m[0] = m[0] * scale.x;
    m[1] = m[1] * scale.y;
    m[2] = m[2] * scale.z;
    return m;
}
