// Local face edits on faces given by tag (delete with healing, offset, move, blend
// radius change) and the blend queries the fillet tool uses to find whole chains of
// fillet faces from one picked face. Every function reports failure by its result only.
#pragma once

#include "engine/base/simd.h"

#include <memory>
#include <optional>
#include <vector>

namespace zp::parasolid {

struct BlendChain {
    double radius = 0;  // of the last blend with a size, metres
    std::vector<int> faces;
};

// Every face of every blend the faces belong to; empty when none is a blend.
std::optional<BlendChain> findBlendFacesChains(std::vector<int> const& faces);
bool isBlendFace(int face);
// True when the faces are one blend, all of it.
bool facesFormOneBlend(std::vector<int> const& faces);
// One blend is deleted as a face set; other faces are deleted with the body healed.
bool deleteFaces(std::vector<int> const& faces);
// Each face moved along its normal by the distance (positive adds material).
bool faceOffset(std::shared_ptr<std::vector<int>> const& faces, double distance);
// The faces moved rigidly by direction x distance.
bool faceTransform(std::shared_ptr<std::vector<int>> const& faces, double distance, double3 direction);
// The faces and, for each, the first new neighbour across each of its smooth edges.
std::shared_ptr<std::vector<int>> addSmoothNeighbourFaces(std::shared_ptr<std::vector<int>> const& faces);
// The blend faces rebuilt with the radius; they keep their tags.
bool editBlends(std::vector<int> const& faces, double radius);

}  // namespace zp::parasolid
