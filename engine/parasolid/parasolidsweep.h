// A body swept in place along a vector or spun about an axis (a sheet into a solid, a
// wire into a sheet), with the faces the sweep made and the edges at their far ends.
#pragma once

#include "engine/base/simd.h"

#include <optional>
#include <vector>

namespace zp::parasolid {

struct SweptFaces {
    std::vector<int> lateral;  // one face per profile edge
    std::vector<int> base;     // lateral[i]'s edge at the far end
};

// Empty when the kernel refuses or the result fails its check; the body is then left as it is.
std::optional<SweptFaces> sweepBody(int body, double3 vector, bool vertexFlag);
// The angle in radians (at most 2 pi); empty as for the sweep.
std::optional<SweptFaces> spinBody(int body, double3 axisOrigin, double3 axisDirection, double angle,
                                   bool vertexFlag);

}  // namespace zp::parasolid
