// Kernel transforms made from the engine's 4 x 4 matrices.
#pragma once

#include "engine/base/simd.h"

namespace zp::parasolid {

// A new kernel transform of the column-major matrix m (translation in metres), or 0
// when the kernel refuses it (the failure is logged). The caller deletes it.
int createTransf(double4x4 const& m);

}  // namespace zp::parasolid
