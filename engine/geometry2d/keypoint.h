// Snap points that a 2D curve offers to the sketch tools: what the point is,
// where it is, and the directions attached to it when the curve has them.
#pragma once

#include "engine/base/simd.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zp {

struct KeyPoint {
    enum class Kind : int32_t {
        EndPoint = 0,
        StartPoint = 1,
        MidPoint = 2,
        Center = 3,
        ControlPoint = 4,
    };

    Kind kind = Kind::EndPoint;
    double2 point;
    std::optional<double2> tangent;
    std::optional<double2> normal;
};

// Appends a key point unless its position is not finite; a direction that is not a
// finite vector is left out, so degenerate curves never hand NaN to the snapping code.
void appendKeyPoint(std::vector<KeyPoint>& list, KeyPoint::Kind kind, double2 point,
                    std::optional<double2> tangent = {}, std::optional<double2> normal = {});

}  // namespace zp
