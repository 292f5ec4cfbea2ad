// One consistent set of camera matrices and what is computed from it: the pick
// ray through a view point, the right-handed look-at matrix and the eye position
// the shaders receive.
#pragma once

#include "engine/base/simd.h"

#include <string>

using simd::double4x4;
using simd::float2;
using simd::float3;
using simd::float4;
using simd::float4x4;

struct PickRay {
    float3 origin;
    float3 direction;  // unit length
    float tolerance;   // world size of a 10-point offset at the near plane
};

struct ViewMatrices {
    float4x4 projectionMatrix = float4x4::identity();
    float4x4 viewMatrix = float4x4::identity();
    float4x4 modelMatrix = float4x4::identity();
    // Always projectionMatrix x viewMatrix x modelMatrix.
    float4x4 projectionViewModelMatrix = float4x4::identity();
    // Normalised device coordinates to view points counted down from the top.
    float4x4 viewportMatrix = float4x4::identity();
    // Scale of the decomposed view matrix; (1, 1, 1) when it has none.
    float3 scale{1, 1, 1};
    bool perspective = false;

    // point: view points from the lower left, y upwards.
    PickRay pickRay(float2 point, float2 viewSize) const;
};

namespace view3d {

float4x4 lookAt(float3 eye, float3 center, float3 up);
float4x4 translation(float3 t);
float4x4 uniformScale(float s);

// The eye position handed to the shaders: minus the upper-left block times the
// translation column.
float3 cameraPosition(const float4x4& viewMatrix);

// Element by element, for a workplane's double-precision frame.
float4x4 toFloatMatrix(const double4x4& m);

// Diagnostic text: "\n[\n" then one " [%10.3f,...]\n" line per row, then "]".
std::string matrixText(const float4x4& m);

bool isFinite(const float4x4& m);

}  // namespace view3d
