// Where the gizmos put their handle meshes: arrows along their axis turned to face
// the viewer, origin handles turned towards the viewer, both at constant screen size.
#pragma once

#include "engine/base/simd.h"

namespace zp {

// The mesh's z axis along direction and its x axis across direction and the line of sight.
float4x4 arrowHandleModelMatrix(double3 position, double3 direction);
// The origin handle at position, facing the viewer.
float4x4 originHandleModelMatrix(double3 position);

}  // namespace zp
