// Faceted solids from meshes. Neighbouring facets that lie in one plane are merged
// into a region first, so a region becomes one planar face; faces share their edges
// and vertices, so no sewing is needed.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/exchangerecords.h"
#include "kernel/meshtopology.h"
#include "kernel/pkexchange.h"
#include "kernel/units.h"

#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

using namespace mk;

namespace {

struct Region {
    gp_Pnt origin;
    gp_Dir normal;
    std::vector<int> facets;
};

gp_Pnt at(const MeshData& mesh, int i) {
    const auto& p = mesh.positions[size_t(i)];
    return gp_Pnt(p[0], p[1], p[2]);
}

std::optional<gp_Dir> facetNormal(const MeshData& mesh, const std::array<int, 3>& f) {
    const gp_Vec n = gp_Vec(at(mesh, f[0]), at(mesh, f[1])).Crossed(gp_Vec(at(mesh, f[0]), at(mesh, f[2])));
    if (n.Magnitude() <= 1e-300) return std::nullopt;
    return gp_Dir(n);
}

struct Neighbours {
    std::vector<std::array<int, 3>> across;  // per facet and side: the facet across, or -1
    bool closed = true;
};

Neighbours neighboursOf(const MeshData& mesh) {
    Neighbours out;
    out.across.assign(mesh.facets.size(), {-1, -1, -1});
    const auto uses = sortedEdgeUses(mesh);
    auto sideOf = [&](int facet, int low, int high) {
        const auto& f = mesh.facets[size_t(facet)];
        for (int k = 0; k < 3; ++k) {
            const int a = f[k], b = f[(k + 1) % 3];
            if (std::min(a, b) == low && std::max(a, b) == high) return k;
        }
        return 0;
    };
    for (size_t i = 0; i < uses.size();) {
        size_t j = i;
        while (j < uses.size() && uses[j].low == uses[i].low && uses[j].high == uses[i].high) ++j;
        if (j - i == 2 && uses[i].forward != uses[i + 1].forward) {
            out.across[size_t(uses[i].facet)][size_t(sideOf(uses[i].facet, uses[i].low, uses[i].high))] = uses[i + 1].facet;
            out.across[size_t(uses[i + 1].facet)][size_t(sideOf(uses[i + 1].facet, uses[i].low, uses[i].high))] =
                uses[i].facet;
        } else {
            out.closed = false;  // a border, a fan of three or more facets, or facets that disagree
        }
        i = j;
    }
    return out;
}

// Grows regions of edge-connected facets that lie within the tolerance of the
// first facet's plane and face its way.
std::vector<Region> planarRegions(const MeshData& mesh, const Neighbours& neighbours, double tolerance) {
    constexpr double parallel = 1e-6;  // 1 - cos of the largest angle between merged facets
    std::vector<Region> regions;
    std::vector<int> regionOf(mesh.facets.size(), -1);
    std::vector<int> stack;
    for (int seed = 0; seed < int(mesh.facets.size()); ++seed) {
        if (regionOf[size_t(seed)] >= 0) continue;
        const auto normal = facetNormal(mesh, mesh.facets[size_t(seed)]);
        Region region{at(mesh, mesh.facets[size_t(seed)][0]), normal.value_or(gp_Dir(0, 0, 1)), {}};
        const gp_Pln plane(region.origin, region.normal);
        const int index = int(regions.size());
        regionOf[size_t(seed)] = index;
        stack.push_back(seed);
        while (!stack.empty()) {
            const int f = stack.back();
            stack.pop_back();
            region.facets.push_back(f);
            if (!normal) continue;  // a facet without a normal stays alone
            for (int g : neighbours.across[size_t(f)]) {
                if (g < 0 || regionOf[size_t(g)] >= 0) continue;
                const auto n = facetNormal(mesh, mesh.facets[size_t(g)]);
                if (!n || n->Dot(region.normal) < 1 - parallel) continue;
                bool inPlane = true;
                for (int k = 0; k < 3 && inPlane; ++k) inPlane = plane.Distance(at(mesh, mesh.facets[size_t(g)][k])) <= tolerance;
                if (!inPlane) continue;
                regionOf[size_t(g)] = index;
                stack.push_back(g);
            }
        }
        regions.push_back(std::move(region));
    }
    return regions;
}

// The region's border as closed chains of positions, each running anticlockwise about
// the region's normal for the outer border and clockwise for holes; empty when a
// position is met twice on the border (the region is then built facet by facet).
std::vector<std::vector<int>> borderLoops(const MeshData& mesh, const Region& region) {
    std::map<std::pair<int, int>, int> directed;
    for (int f : region.facets)
        for (int k = 0; k < 3; ++k) ++directed[{mesh.facets[size_t(f)][k], mesh.facets[size_t(f)][(k + 1) % 3]}];
    std::unordered_map<int, int> next;
    for (const auto& [edge, count] : directed) {
        if (directed.count({edge.second, edge.first})) continue;  // inside the region
        if (count != 1 || !next.emplace(edge.first, edge.second).second) return {};
    }
    std::vector<std::vector<int>> loops;
    while (!next.empty()) {
        std::vector<int> loop;
        int start = next.begin()->first, at = start;
        do {
            auto it = next.find(at);
            if (it == next.end()) return {};
            loop.push_back(at);
            at = it->second;
            next.erase(it);
        } while (at != start);
        loops.push_back(std::move(loop));
    }
    return loops;
}

class SolidBuilder {
public:
    SolidBuilder(const MeshData& mesh, double tolerance) : mesh(mesh), tolerance(tolerance) {
        builder.MakeShell(shell);
    }

    // One planar face bounded by the loops (outer first is not required).
    void addFace(const gp_Pnt& origin, const gp_Dir& normal, const std::vector<std::vector<int>>& loops) {
        TopoDS_Face face;
        builder.MakeFace(face, new Geom_Plane(origin, normal), tolerance);
        for (const auto& loop : loops) {
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            for (size_t i = 0; i < loop.size(); ++i) builder.Add(wire, edge(loop[i], loop[(i + 1) % loop.size()]));
            wire.Closed(true);
            builder.Add(face, wire);
        }
        for (size_t l = 0; l < loops.size(); ++l)
            for (size_t i = 0; i < loops[l].size(); ++i)
                BRepLib::BuildPCurveForEdgeOnPlane(edge(loops[l][i], loops[l][(i + 1) % loops[l].size()]), face);
        builder.Add(shell, face);
    }

    TopoDS_Solid solid() {
        shell.Closed(true);
        TopoDS_Solid made;
        builder.MakeSolid(made);
        builder.Add(made, shell);
        return made;
    }

private:
    TopoDS_Vertex vertex(int i) {
        auto [it, inserted] = vertices.try_emplace(i);
        if (inserted) builder.MakeVertex(it->second, at(mesh, i), tolerance);
        return it->second;
    }

    // The edge from a to b; one edge per pair of positions, shared by its two faces.
    TopoDS_Edge edge(int a, int b) {
        const int low = std::min(a, b), high = std::max(a, b);
        auto [it, inserted] = edges.try_emplace({low, high});
        if (inserted) {
            const gp_Pnt p = at(mesh, low), q = at(mesh, high);
            const double length = p.Distance(q);
            TopoDS_Edge& e = it->second;
            builder.MakeEdge(e, new Geom_Line(p, gp_Dir(gp_Vec(p, q))), tolerance);
            builder.Add(e, vertex(low).Oriented(TopAbs_FORWARD));
            builder.Add(e, vertex(high).Oriented(TopAbs_REVERSED));
            builder.Range(e, 0, length);
        }
        return TopoDS::Edge(a == low ? it->second.Oriented(TopAbs_FORWARD) : it->second.Oriented(TopAbs_REVERSED));
    }

    const MeshData& mesh;
    double tolerance;
    BRep_Builder builder;
    TopoDS_Shell shell;
    std::unordered_map<int, TopoDS_Vertex> vertices;
    std::map<std::pair<int, int>, TopoDS_Edge> edges;
};

TopoDS_Solid solidOfMesh(const MeshData& mesh) {
    Bnd_Box box;
    for (const auto& p : mesh.positions) box.Add(gp_Pnt(p[0], p[1], p[2]));
    const double size = box.IsVoid() ? 0 : std::sqrt(box.SquareExtent());
    // Float coordinates of a file put coplanar corners a little off their plane.
    const double tolerance = std::max(units::lengthIn(1e-8), 2e-7 * size);
    const Neighbours neighbours = neighboursOf(mesh);
    if (!neighbours.closed || mesh.facets.size() < 4) fail(pkx::err::modelling_failure, "mesh", 1);
    SolidBuilder builder(mesh, tolerance);
    for (const Region& region : planarRegions(mesh, neighbours, tolerance)) {
        auto loops = region.facets.size() > 1 ? borderLoops(mesh, region) : std::vector<std::vector<int>>{};
        if (loops.empty()) {
            for (int f : region.facets) {
                const auto& facet = mesh.facets[size_t(f)];
                const auto normal = facetNormal(mesh, facet);
                if (!normal) fail(pkx::err::modelling_failure, "mesh", 1);
                builder.addFace(at(mesh, facet[0]), *normal, {{facet[0], facet[1], facet[2]}});
            }
            continue;
        }
        builder.addFace(region.origin, region.normal, loops);
    }
    return builder.solid();
}

}  // namespace

int PK_MESH_make_bodies(int mesh, const pkx::MeshBodyOptions* options, int* n, int** bodies) {
    return fenced("PK_MESH_make_bodies", [&] {
        if (!n || !bodies) fail(pkx::err::bad_argument, "bodies", 3);
        if (options && options->body_type != pkx::token::body_type_solid) fail(pkx::err::unsupported, "options", 2);
        const auto data = requireMesh(mesh, "mesh", 1);
        auto record = makeBody(solidOfMesh(*data), true);
        Edit edit;
        edit.put(record);
        OutArrays out;
        *bodies = out.add(std::vector<int>{record->tag});
        *n = 1;
        edit.commit();
        out.keep();
    });
}
