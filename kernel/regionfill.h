// Filling a planar region given only by its boundary: triangles over the boundary's
// own points, none added, checked to tile the region before they are handed out.
#pragma once

#include <gp_XY.hxx>

#include <array>
#include <optional>
#include <vector>

namespace mk {

// A boundary side from one point to another, the region on its left.
struct Side {
    int from = 0, to = 0;
};

// Anticlockwise triangles (indices into `points`) that cover exactly the region the
// sides bound, each side a triangle side; none when no such triangles were found.
std::optional<std::vector<std::array<int, 3>>> fillRegion(const std::vector<gp_XY>& points,
                                                          const std::vector<Side>& sides);

// True when the triangles tile the region the sides bound: every triangle anticlockwise,
// every side used once in its own direction, every other triangle side shared once in
// the opposite direction, and the areas summing to the region's.
bool tilesRegion(const std::vector<gp_XY>& points, const std::vector<Side>& sides,
                 const std::vector<std::array<int, 3>>& triangles);

}  // namespace mk
