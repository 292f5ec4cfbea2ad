// The camera receiver of the arcball controller: a change matrix applied after
// the current view matrix, refused when the result would be unusable.
#pragma once

#include "app/view3d/viewparameters.h"

class EngineCalls;

namespace view3d {

// V' = view matrix x change. Dropped (false) when V' has no decomposition or its
// scale is not between 0 and 30 (a mirrored or runaway zoom); otherwise the engine
// learns the scale and matrices, and a rotation switches to perspective.
bool applyCameraChange(ViewParameters& parameters, EngineCalls& engine, float4x4 const& change, bool isRotation);

}  // namespace view3d
