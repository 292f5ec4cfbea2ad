// Ray questions against the visible bodies answered by the kernel (which body a
// ray hits first, where the pointer's ray meets the model) and the centre of
// gravity of the visible bodies that the camera orbits about.
#pragma once

#include "engine/base/simd.h"
#include "engine/touchevent.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zp::parasolid {

std::optional<int32_t> pickVisibleBody(double3 rayOrigin, double3 rayDirection);
// A point on the first face hit, else on the first edge within pick tolerance x factor.
std::optional<double3> nearestPointOnAllBodies(TouchEvent const& event, double factor);
// Clears the engine's target point, then sets it to the bodies' centre of gravity.
void updateCentreOfGravity(std::vector<int32_t> const& bodyTags);

}  // namespace zp::parasolid
