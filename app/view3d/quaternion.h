// Single-precision unit quaternions for the view's rotations: the shortest arc
// between two directions, the Hamilton product and the rotation matrix, computed
// the way the camera and arcball maths of the view expect.
#pragma once

#include "engine/base/simd.h"

namespace view3d {

using simd::float3;
using simd::float4;
using simd::float4x4;

// Vector part (x, y, z), real part w.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quaternion identity() { return {}; }
    constexpr float3 vector() const { return {x, y, z}; }
    constexpr float4 components() const { return {x, y, z, w}; }
    static constexpr Quaternion fromComponents(float4 v) { return {v.x, v.y, v.z, v.w}; }
    bool operator==(const Quaternion&) const = default;
};

// Rotation by angle (radians) about a unit axis: (axis sin(angle/2), cos(angle/2)).
Quaternion quaternionFromAngleAxis(float angle, float3 axis);

// The Hamilton product: b acts first, then a.
Quaternion operator*(Quaternion a, Quaternion b);

float length(Quaternion q);
// Unit quaternion; a zero one becomes the identity.
Quaternion normalized(Quaternion q);

// The rotation taking the direction of `from` to the direction of `to` along the
// shorter arc; opposite directions give a half turn about an axis perpendicular
// to `from`. Not normalised when the inputs are not unit vectors.
Quaternion shortestArc(float3 from, float3 to);

// The same rotation rebuilt from its angle and axis; the identity when the vector
// part has no length.
Quaternion rebuiltFromAngleAxis(Quaternion q);

// 4x4 rotation matrix of a unit quaternion, last row and column (0, 0, 0, 1).
float4x4 rotationMatrix(Quaternion q);

// Rotates v by q (q v q*).
float3 rotate(Quaternion q, float3 v);

}  // namespace view3d
