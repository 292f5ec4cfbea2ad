// A frame moved by a matrix, as gizmos and tools that carry planes need it.
#include "engine/workplane.h"

namespace zp {

Workplane Workplane::transformed(double4x4 const& M) const {
    const auto direction = [&M](double3 v) { return (M * double4(v, 0.0)).xyz(); };
    return fromAxes((M * double4(origin, 1.0)).xyz(), direction(xAxis), direction(yAxis), direction(normal));
}

}  // namespace zp
