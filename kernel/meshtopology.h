// Edges of a mesh as the repair and the body builder see them: every use of an edge
// by a facet, sorted so that the uses of one edge sit together.
#pragma once

#include "kernel/exchangerecords.h"

#include <vector>

namespace mk {

struct MeshEdgeUse {
    int low = 0, high = 0;  // the edge's two positions, smaller index first
    int facet = 0;
    bool forward = true;  // the facet runs from low to high
    int side = 0;         // the facet's side from corner `side` to the next
};

std::vector<MeshEdgeUse> sortedEdgeUses(const MeshData& mesh);

}  // namespace mk
