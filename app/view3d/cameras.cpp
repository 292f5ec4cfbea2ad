// Projection matrices of the orthographic and perspective cameras.
#include "app/view3d/cameras.h"

#include <cmath>

// Maps z from nearZ..farZ to 0..1: with 1 and 11, z = 11 gives 1.1 - 0.1 = 1. The aspect ratio
// widens x only.
float4x4 OrthoCamera::projectionMatrix() const {
    const float a = aspectRatio_;
    float4x4 m;
    m[0] = {2 / (a * right - a * left), 0, 0, 0};
    m[1] = {0, 2 / (top - bottom), 0, 0};
    m[2] = {0, 0, 1 / (farZ - nearZ), 0};
    m[3] = {0, 0, -nearZ / (farZ - nearZ), 1};
    return m;
}

// The camera looks along -z and w becomes -z. With nearZ 1 and farZ 3, zs = -2 and zt = -3, so z =
// -3 gives 3 / 3 = 1 and z = -1 gives -1.
float4x4 PerspectiveCamera::projectionMatrix() const {
    const float ys = 1 / std::tan(fovy * 0.5f);
    const float xs = ys / aspectRatio_;
    const float zs = -(nearZ + farZ) / (farZ - nearZ);
    const float zt = (farZ * -2) * nearZ / (farZ - nearZ);
    float4x4 m;
    m[0] = {xs, 0, 0, 0};
    m[1] = {0, ys, 0, 0};
    m[2] = {0, 0, zs, -1};
    m[3] = {0, 0, zt, 0};
    return m;
}
