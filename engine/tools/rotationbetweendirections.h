// The rotation of least angle that turns one direction into another, as a matrix
// without translation; a half turn about a perpendicular axis for opposite ones.
#pragma once

#include "engine/base/simd.h"

namespace zp {

// Directions of any non-zero length; a zero one gives the identity.
double4x4 rotationBetweenDirections(double3 a, double3 b);

}  // namespace zp
