// Ray picking shared by the drawables, the document and the engine: the pick
// result, the ray-triangle test and the nearest point of a segment to a ray.
#pragma once

#include "engine/base/simd.h"
#include "engine/zephanid.h"

#include <optional>

namespace zp {

namespace Picking {

struct PickResult {
    ZephanId zephanId;
    double rayParameter = 0;  // the only ordering key between hits
    double3 point;
    double tolerance = 0;      // pick tolerance scaled to the hit's depth
    double distanceToRay = 0;  // 0 for triangle hits
};

// Keeps best unless candidate lies strictly nearer along the ray (earlier wins ties).
inline void keepNearer(std::optional<PickResult>& best, std::optional<PickResult> const& candidate) {
    if (candidate && (!best || candidate->rayParameter < best->rayParameter)) best = candidate;
}

}  // namespace Picking

// Moeller-Trumbore in single precision, both faces; t may be negative.
std::optional<float> intersectRayTriangle(double3 const& rayOrigin, double3 const& rayDirection, float3 const& p0,
                                          float3 const& p1, float3 const& p2);

// The point of segment a-b nearest to the ray's line; the midpoint when the
// segment runs parallel to the ray.
double3 closestPointOnSegmentToRay(double3 const& rayOrigin, double3 const& rayDirection, double3 const& a,
                                   double3 const& b);

float4x4 toFloat4x4(double4x4 const& m);

// Clip depth w of a point under a camera matrix, in single precision.
float clipDepth(float4x4 const& camera, double3 const& p);

}  // namespace zp
