// Pick rays, look-at matrices and small matrix helpers of the 3D view.
#include "app/view3d/viewmatrices.h"

#include <cmath>
#include <cstdio>

namespace {

float3 unproject(const float4x4& inverse, float nx, float ny, float depth) {
    const float4 p = inverse * float4(nx, ny, depth, 1);
    return p.xyz() / p.w;
}

}  // namespace

PickRay ViewMatrices::pickRay(float2 point, float2 viewSize) const {
    const float4x4 inverse = simd::inverse(projectionViewModelMatrix);
    auto nearAndFar = [&](float2 p) {
        const float nx = 2 * p.x / viewSize.x - 1;
        const float ny = 2 * p.y / viewSize.y - 1;
        return std::pair{unproject(inverse, nx, ny, -1), unproject(inverse, nx, ny, 1)};
    };
    const auto [nearPoint, farPoint] = nearAndFar(point);
    const float3 offsetNear = nearAndFar(float2{point.x - 10, point.y - 10}).first;
    return {nearPoint, simd::normalize(farPoint - nearPoint), simd::distance(nearPoint, offsetNear)};
}

namespace view3d {

// Plain division, as the GPU maths does: an eye on the centre gives a non-finite
// matrix, which the view parameters then refuse, rather than a collapsed view.
float4x4 lookAt(float3 eye, float3 center, float3 up) {
    auto unit = [](float3 v) { return v / simd::length(v); };
    const float3 f = unit(center - eye);
    const float3 u0 = unit(up);
    const float3 s = unit(simd::cross(f, u0));
    const float3 u = simd::cross(s, f);
    float4x4 m;
    m[0] = {s.x, u.x, -f.x, 0};
    m[1] = {s.y, u.y, -f.y, 0};
    m[2] = {s.z, u.z, -f.z, 0};
    m[3] = {-simd::dot(s, eye), -simd::dot(u, eye), simd::dot(f, eye), 1};
    return m;
}

float4x4 translation(float3 t) {
    float4x4 m = float4x4::identity();
    m[3] = {t.x, t.y, t.z, 1};
    return m;
}

float4x4 uniformScale(float s) {
    float4x4 m = float4x4::identity();
    m[0].x = m[1].y = m[2].z = s;
    return m;
}

float3 cameraPosition(const float4x4& viewMatrix) {
    const float3 t = viewMatrix[3].xyz();
    return -(viewMatrix[0].xyz() * t.x + viewMatrix[1].xyz() * t.y + viewMatrix[2].xyz() * t.z);
}

float4x4 toFloatMatrix(const double4x4& m) { return simd::convert<float>(m); }

std::string matrixText(const float4x4& m) {
    std::string text = "\n[\n";
    char line[256];  // room for four of the widest floats
    for (int r = 0; r < 4; ++r) {
        std::snprintf(line, sizeof line, " [%10.3f,%10.3f,%10.3f,%10.3f]\n", double(m[0][r]), double(m[1][r]),
                      double(m[2][r]), double(m[3][r]));
        text += line;
    }
    return text + "]";
}

bool isFinite(const float4x4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

}  // namespace view3d
