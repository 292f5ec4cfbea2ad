// The point mapping of curve transforms.
#include "engine/geometry2d/pointmap.h"

namespace zp {

PointMap::PointMap(double4x4 const& m) : steps_{m, double4x4::identity(), double4x4::identity()}, stepCount_(1) {}

// The steps are stored in the order they are applied, b first, although a comes first in the
// parameter list.
PointMap::PointMap(double4x4 const& a, double4x4 const& b, double4x4 const& c) : steps_{b, a, c}, stepCount_(3) {}

double2 PointMap::position(double2 p) const {
    double4 v(p.x, p.y, 0, 1);
    for (int i = 0; i < stepCount_; ++i) {
        v = steps_[i] * v;
        // Only w is reset; z carries over into the next matrix, which a chain through tilted
        // frames needs.
        v.w = 1;
    }
    return {v.x, v.y};
}

double2 PointMap::direction(double2 d) const {
    double4 v(d.x, d.y, 0, 0);
    for (int i = 0; i < stepCount_; ++i) {
        v = steps_[i] * v;
        v.w = 0;
    }
    return {v.x, v.y};
}

}  // namespace zp
