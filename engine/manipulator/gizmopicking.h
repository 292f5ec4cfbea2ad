// The pointer-ray test of manipulator meshes: a handle is hit when the ray passes
// within the pick tolerance of one of its triangle edges.
#pragma once

#include "engine/base/simd.h"
#include "engine/touchevent.h"

#include <memory>
#include <optional>

namespace zp {

struct Symbol3D;

// Distance of the ray from the nearest edge of the mesh (placed by model) that lies
// within tolerance, the tolerance scaled from the ray origin's depth to the edge
// point's depth under the event's camera matrix.
std::optional<double> pickGizmoSymbol3D(Symbol3D const& symbol, float4x4 const& model, TouchEvent const& event,
                                        double3 rayDirection, double tolerance);
// The same for a shared mesh; no mesh is never hit.
std::optional<double> pickGizmoSymbol3D(std::shared_ptr<Symbol3D> const& symbol, float4x4 const& model,
                                        TouchEvent const& event, double3 rayDirection, double tolerance);

// The point of segment a-b nearest to the ray's line; the midpoint when the
// segment is seen end-on.
float3 closestPointOnSegmentToRay(float3 rayOrigin, float3 rayDirection, float3 a, float3 b);

}  // namespace zp
