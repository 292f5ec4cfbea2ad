// Region filling with OCCT's constrained Delaunay triangulator, the boundary sides
// given as frontier links so the triangles outside them are removed.
#include "kernel/regionfill.h"

#include <BRepMesh_DataStructureOfDelaun.hxx>
#include <BRepMesh_Delaun.hxx>
#include <IMeshData_Types.hxx>
#include <NCollection_IncAllocator.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace mk {

namespace {

// Positive when a, b, c run anticlockwise: (0,0), (2,0), (0,2) gives 4.
double twiceArea(const gp_XY& a, const gp_XY& b, const gp_XY& c) { return (b - a).Crossed(c - a); }

// The direction is part of the key: 1 to 2 and 2 to 1 are separate entries. The start sits in the
// upper 32 bits, which tilesRegion relies on when it unpacks a key.
std::uint64_t key(int from, int to) { return (std::uint64_t(std::uint32_t(from)) << 32) | std::uint32_t(to); }

}  // namespace

bool tilesRegion(const std::vector<gp_XY>& points, const std::vector<Side>& sides,
                 const std::vector<std::array<int, 3>>& triangles) {
    // +1 for a boundary side; triangle sides add 1 in their direction and the
    // boundary ones must end at 2, the inner ones at 1 each way.
    std::unordered_map<std::uint64_t, int> uses;
    double region = 0, scale = 0;
    for (const Side& s : sides) {
        // A side of no length or one given twice in the same direction ends the check at once.
        if (s.from == s.to || !uses.emplace(key(s.from, s.to), 1).second) return false;
        // Twice the signed area by the shoelace sum. A hole runs clockwise and subtracts itself: a
        // 4 by 4 square with a 2 by 2 hole gives 32 - 8 = 24.
        region += points[size_t(s.from)].Crossed(points[size_t(s.to)]);
        scale = std::max(scale, points[size_t(s.from)].Modulus());
    }
    double covered = 0;
    for (const auto& t : triangles) {
        const double a = twiceArea(points[size_t(t[0])], points[size_t(t[1])], points[size_t(t[2])]);
        // Written as a negation so that a NaN area is refused along with flat and clockwise
        // triangles.
        if (!(a > 0)) return false;
        covered += a;
        for (int k = 0; k < 3; ++k) ++uses[key(t[size_t(k)], t[size_t((k + 1) % 3)])];
    }
    for (const auto& [side, n] : uses) {
        const int from = int(side >> 32), to = int(side & 0xffffffffu);
        // Looked up with find, since the indexing operator would insert entries into the map being
        // walked. A boundary side no triangle uses stays at 1 with nothing opposite, and fails
        // below.
        auto back = uses.find(key(to, from));
        const int opposite = back == uses.end() ? 0 : back->second;
        if (n == 2) continue;  // a boundary side, covered once
        if (n == 1 && opposite == 1) continue;  // an inner side
        return false;
    }
    // Both sums are twice an area, so the tolerance grows with the square of the distance from the
    // origin: at 1000 it is 1e-3.
    return std::abs(covered - region) <= 1e-9 * std::max(1.0, scale * scale);
}

std::optional<std::vector<std::array<int, 3>>> fillRegion(const std::vector<gp_XY>& points,
                                                          const std::vector<Side>& sides) {
    if (sides.size() < 3) return std::nullopt;
    Handle(NCollection_IncAllocator) allocator = new NCollection_IncAllocator(IMeshData::MEMORY_BLOCK_SIZE_HUGE);
    Handle(BRepMesh_DataStructureOfDelaun) mesh = new BRepMesh_DataStructureOfDelaun(allocator, int(sides.size()));
    std::unordered_map<int, int> node;  // point index -> node of the mesh
    std::vector<int> pointOf(1, -1);    // node -> point index
    IMeshData::VectorOfInteger order(256, allocator);
    // Adjoining sides share a point, which must become one node or the boundary would not connect.
    // The order list gets each node once, on its first use.
    auto nodeOf = [&](int p) {
        auto [it, added] = node.emplace(p, 0);
        if (added) {
            it->second = mesh->AddNode(BRepMesh_Vertex(points[size_t(p)], 0, BRepMesh_Frontier), Standard_True);
            pointOf.resize(size_t(it->second) + 1, -1);
            pointOf[size_t(it->second)] = p;
            order.Append(it->second);
        }
        return it->second;
    };
    for (const Side& s : sides) {
        const int a = nodeOf(s.from), b = nodeOf(s.to);
        mesh->AddLink(BRepMesh_Edge(a, b, BRepMesh_Frontier));
    }
    // A failure inside the triangulator means no filling, not an error for the caller.
    try {
        OCC_CATCH_SIGNALS
        BRepMesh_Delaun triangulator(mesh, order);
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
    std::vector<std::array<int, 3>> triangles;
    for (IMeshData::IteratorOfMapOfInteger it(mesh->ElementsOfDomain()); it.More(); it.Next()) {
        int n[3];
        mesh->ElementNodes(mesh->GetElement(it.Key()), n);
        std::array<int, 3> t{};
        for (int k = 0; k < 3; ++k) {
            // Only nodes made from input points have an entry in pointOf; a triangle on any other
            // node gives up the whole filling.
            if (n[k] <= 0 || size_t(n[k]) >= pointOf.size() || pointOf[size_t(n[k])] < 0) return std::nullopt;
            t[size_t(k)] = pointOf[size_t(n[k])];
        }
        // Swapping two corners turns a clockwise triangle round. A flat one passes here and is
        // refused by tilesRegion.
        if (twiceArea(points[size_t(t[0])], points[size_t(t[1])], points[size_t(t[2])]) < 0) std::swap(t[1], t[2]);
        triangles.push_back(t);
    }
    if (!tilesRegion(points, sides, triangles)) return std::nullopt;
    return triangles;
}

}  // namespace mk
