// The plane of a closed edge that lies flat, and where along the edge a point is
// nearest: what a hinge needs when its edge has no two distinct ends.
#pragma once

#include "engine/base/simd.h"

#include <optional>

namespace zp::parasolid {

struct ClosedEdgePlane {
    double3 normal;   // unit, either way round
    double3 nearest;  // the edge's point nearest to the one asked about
    double3 tangent;  // unit, along the edge at that point, in the plane
};

// Empty for an open edge, an edge off one plane (by more than 1e-8 m), an edge that
// encloses no area, or a tag the kernel refuses. The caller holds the kernel.
std::optional<ClosedEdgePlane> closedPlanarEdge(int edge, double3 towards);

}  // namespace zp::parasolid
