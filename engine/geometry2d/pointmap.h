// The point mapping of a curve transform: one 4 x 4 matrix, or the chain of three
// that moves a curve from one workplane frame into another.
#pragma once

#include "engine/base/simd.h"

#include <array>

namespace zp {

class PointMap {
public:
    // p becomes the first two components of m · (p.x, p.y, 0, 1).
    explicit PointMap(double4x4 const& m);
    // p is mapped by b, then a, then c; each step restarts from (x, y, z, 1).
    PointMap(double4x4 const& a, double4x4 const& b, double4x4 const& c);

    double2 position(double2 p) const;
    // Directions take 0 as fourth component at every step, so translations leave them alone.
    double2 direction(double2 d) const;

private:
    std::array<double4x4, 3> steps_;
    int stepCount_;
};

}  // namespace zp
