// The rectangle test of the selected-curve dimensions: whether segments run round
// an axis-free rectangle, found from one segment and a perpendicular neighbour.
#pragma once

#include "engine/base/simd.h"
#include "engine/zephanid.h"

#include <vector>

namespace zp {

struct RectangleSide {
    ZephanId id;
    double2 start;
    double2 end;
};

// The ids of the first segment and of three more closing a rectangle with it; empty
// when there is none. Compared in double precision: single precision cannot hold 1e-8
// at sketch sizes.
std::vector<ZephanId> findRectangle(std::vector<RectangleSide> const& segments, double tolerance = 1e-8);

}  // namespace zp
