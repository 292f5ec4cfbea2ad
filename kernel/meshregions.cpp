/*
 * Finds which facet lies across each fin of a mesh, then uses that to split the facets into smooth
 * patches and to trace the border of a patch. neighboursOf builds the table of neighbours and
 * normals at the first question and stores it in the mesh, and the sharpness test, the region
 * growth and the border walk read that one table. neighboursOf checks only that a table exists, so
 * it does not itself notice facets or positions changed afterwards.
 */
#include "kernel/meshregions.h"

#include "kernel/meshtopology.h"

#include <algorithm>
#include <cmath>

namespace mk {

namespace {

std::shared_ptr<const MeshNeighbours> buildNeighbours(const MeshData& mesh) {
    auto out = std::make_shared<MeshNeighbours>();
    out->across.assign(mesh.facets.size(), {-1, -1, -1});
    // Every fin is asked about from both sides, often many times.
    out->normals.reserve(mesh.facets.size());
    for (int f = 0; f < int(mesh.facets.size()); ++f) out->normals.push_back(facetNormal(mesh, f));
    const auto uses = sortedEdgeUses(mesh);
    // Relies on sortedEdgeUses placing the uses of one edge side by side: [i, j) is the run with
    // the same low and high ends.
    for (size_t i = 0; i < uses.size();) {
        size_t j = i;
        while (j < uses.size() && uses[j].low == uses[i].low && uses[j].high == uses[i].high) ++j;
        // Two facets agree when they run their common edge in opposite directions, as 0,1,2 and
        // 2,1,3 do with 1 to 2 and 2 to 1. Otherwise the sides keep -1 and act as borders.
        if (j - i == 2 && uses[i].forward != uses[i + 1].forward) {
            const int f = uses[i].facet, g = uses[i + 1].facet;
            out->across[size_t(f)][size_t(uses[i].side)] = g;
            out->across[size_t(g)][size_t(uses[i + 1].side)] = f;
        } else {
            out->closed = false;  // a border, a fan of three or more facets, or facets that disagree
        }
        i = j;
    }
    return out;
}

}  // namespace

const MeshNeighbours& neighboursOf(const MeshData& mesh) {
    if (!mesh.neighbours) mesh.neighbours = buildNeighbours(mesh);
    return *mesh.neighbours;
}

gp_Vec facetCross(const MeshData& mesh, int facet) {
    const auto& f = mesh.facets[size_t(facet)];
    const gp_Pnt a = positionOf(mesh, f[0]);
    return gp_Vec(a, positionOf(mesh, f[1])).Crossed(gp_Vec(a, positionOf(mesh, f[2])));
}

std::optional<gp_Dir> facetNormal(const MeshData& mesh, int facet) {
    const gp_Vec n = facetCross(mesh, facet);
    // gp_Dir raises an exception for a vector without length, so a collapsed facet gets no normal
    // instead.
    if (n.Magnitude() <= 1e-300) return std::nullopt;
    return gp_Dir(n);
}

bool finIsSharp(const MeshData& mesh, int facet, int side, double angle) {
    const MeshNeighbours& neighbours = neighboursOf(mesh);
    const int g = neighbours.across[size_t(facet)][size_t(side)];
    if (g < 0) return true;
    const auto& a = neighbours.normals[size_t(facet)];
    const auto& b = neighbours.normals[size_t(g)];
    if (!a || !b) return true;
    return a->Angle(*b) > angle;
}

// Only neighbours are compared, so small turns may add up: ten strips turning 0.9 degrees at each
// fin form one region at an angle of 1 degree, though the outer strips differ by 8.1.
std::vector<std::vector<int>> smoothRegions(const MeshData& mesh, double angle) {
    std::vector<std::vector<int>> regions;
    std::vector<char> placed(mesh.facets.size(), 0);
    const auto& normals = neighboursOf(mesh).normals;
    // A facet without a normal joins nothing and ends up as a region of its own.
    auto joins = [&](int f, int, int g) {
        return normals[size_t(f)] && normals[size_t(g)] && normals[size_t(f)]->Angle(*normals[size_t(g)]) <= angle;
    };
    for (int seed = 0; seed < int(mesh.facets.size()); ++seed)
        if (!placed[size_t(seed)]) regions.push_back(grownRegion(mesh, {seed}, placed, joins));
    return regions;
}

std::vector<std::vector<int>> regionBorders(const MeshData& mesh, const std::vector<int>& facets, bool* simple) {
    if (simple) *simple = true;
    std::vector<int> sorted = facets;
    std::sort(sorted.begin(), sorted.end());
    // The binary search needs the sorted copy; the caller's order in facets still decides the
    // order of the sides.
    auto inside = [&](int g) { return g >= 0 && std::binary_search(sorted.begin(), sorted.end(), g); };
    const MeshNeighbours& neighbours = neighboursOf(mesh);
    // The border's sides grouped by the position they leave, in the order the facets
    // give them; each group is used up from its last side.
    struct Side {
        int from, to;
    };
    std::vector<Side> sides;
    for (int f : facets)
        for (int k = 0; k < 3; ++k) {
            if (inside(neighbours.across[size_t(f)][size_t(k)])) continue;
            const auto& facet = mesh.facets[size_t(f)];
            sides.push_back({facet[size_t(k)], facet[size_t((k + 1) % 3)]});
        }
    std::stable_sort(sides.begin(), sides.end(), [](const Side& a, const Side& b) { return a.from < b.from; });
    struct Group {
        int from;
        size_t first, left;
    };
    std::vector<Group> groups;
    for (size_t i = 0; i < sides.size(); ++i) {
        // While grouping, left counts the sides leaving a position; the walk below counts it down
        // as sides are used. More than one side means the border passes there repeatedly.
        if (groups.empty() || groups.back().from != sides[i].from) groups.push_back({sides[i].from, i, 0});
        if (++groups.back().left > 1 && simple) *simple = false;
    }
    auto groupOf = [&](int from) -> Group* {
        auto it = std::lower_bound(groups.begin(), groups.end(), from, [](const Group& g, int v) { return g.from < v; });
        return it == groups.end() || it->from != from || it->left == 0 ? nullptr : &*it;
    };
    std::vector<std::vector<int>> loops;
    // Each loop starts at the smallest position with a side left.
    for (size_t s = 0; s < groups.size(); ++s) {
        const int start = groups[s].from;
        while (groups[s].left > 0) {
            std::vector<int> loop;
            int at = start;
            // Sides 1 to 2, 2 to 3 and 3 to 1 give the loop 1, 2, 3, without the start repeated.
            // Each pass uses up one side, so the walk ends even if it never returns to the start.
            while (Group* here = groupOf(at)) {
                loop.push_back(at);
                --here->left;
                at = sides[here->first + here->left].to;
                if (at == start) break;
            }
            if (at != start && simple) *simple = false;  // a border that does not close
            loops.push_back(std::move(loop));
        }
    }
    return loops;
}

}  // namespace mk
