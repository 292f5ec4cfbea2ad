// Key-point list building shared by the curve classes.
#include "engine/geometry2d/keypoint.h"

#include "engine/geometry2d/vector2d.h"

namespace zp {

void appendKeyPoint(std::vector<KeyPoint>& list, KeyPoint::Kind kind, double2 point, std::optional<double2> tangent,
                    std::optional<double2> normal) {
    if (!isFinite(point)) return;
    if (tangent && !isFinite(*tangent)) tangent.reset();
    if (normal && !isFinite(*normal)) normal.reset();
    list.push_back({kind, point, tangent, normal});
}

}  // namespace zp
