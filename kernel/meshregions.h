// Facet neighbourhoods of a repaired mesh and the smooth regions they make: facets
// joined across fins that turn by no more than an angle, bounded by sharp fins.
#pragma once

#include "kernel/exchangerecords.h"

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <array>
#include <optional>
#include <vector>

namespace mk {

// The fin angle the layer's faces follow, the default of the sharpness question.
constexpr double smoothRegionAngle = 0.017453292519943295;

struct MeshNeighbours {
    std::vector<std::array<int, 3>> across;  // per facet and side: the facet across, or -1
    std::vector<std::optional<gp_Dir>> normals;  // per facet, as facetNormal gives it
    bool closed = true;                      // every edge shared by exactly two agreeing facets
};

// Built once per mesh and kept with it.
const MeshNeighbours& neighboursOf(const MeshData& mesh);

inline gp_Pnt positionOf(const MeshData& mesh, int i) {
    const auto& p = mesh.positions[size_t(i)];
    return gp_Pnt(p[0], p[1], p[2]);
}
// Twice the facet's area along its normal.
gp_Vec facetCross(const MeshData& mesh, int facet);
std::optional<gp_Dir> facetNormal(const MeshData& mesh, int facet);

// The fin of `facet` on `side` turns by more than the angle; a facet without a normal
// makes every fin of it sharp.
bool finIsSharp(const MeshData& mesh, int facet, int side, double angle);

// Facets grown from each seed across fins that `joins` accepts (facet, side, facet across).
template <class Joins>
std::vector<int> grownRegion(const MeshData& mesh, const std::vector<int>& seeds, std::vector<char>& placed, Joins joins);

// Every facet in exactly one smooth region, in facet order of the regions' first facets.
std::vector<std::vector<int>> smoothRegions(const MeshData& mesh, double angle);

// The region's border as closed chains of positions, each running the way the facets
// run (anticlockwise about their normal for an outer border). A position met twice on
// the border gets one pass per chain; `simple` is cleared then.
std::vector<std::vector<int>> regionBorders(const MeshData& mesh, const std::vector<int>& facets, bool* simple = nullptr);

template <class Joins>
std::vector<int> grownRegion(const MeshData& mesh, const std::vector<int>& seeds, std::vector<char>& placed, Joins joins) {
    const MeshNeighbours& neighbours = neighboursOf(mesh);
    std::vector<int> region, stack;
    for (int seed : seeds) {
        if (placed[size_t(seed)]) continue;
        placed[size_t(seed)] = 1;
        stack.push_back(seed);
    }
    while (!stack.empty()) {
        const int f = stack.back();
        stack.pop_back();
        region.push_back(f);
        for (int side = 0; side < 3; ++side) {
            const int g = neighbours.across[size_t(f)][size_t(side)];
            if (g < 0 || placed[size_t(g)] || !joins(f, side, g)) continue;
            placed[size_t(g)] = 1;
            stack.push_back(g);
        }
    }
    return region;
}

}  // namespace mk
