// Faceted solids from meshes. The mesh is split into regions bounded by hard edges;
// a region that a plane, cylinder, cone or sphere fits within the tolerance becomes
// one face on that surface. Other regions are split again into smooth regions
// (facets joined across fins that turn by at most a degree), each one face when a
// surface fits it, else one planar face per set of coplanar facets. Faces share
// their edges and vertices, so no sewing is needed.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/exchangerecords.h"
#include "kernel/meshfit.h"
#include "kernel/meshregions.h"
#include "kernel/meshsolid.h"
#include "kernel/pkexchange.h"
#include "kernel/units.h"

#include <Bnd_Box.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

using namespace mk;

namespace {

// Fins turning by more than this always bound a face; below it, facets share a face
// when one surface fits them all.
constexpr double hardEdgeAngle = 30 * std::numbers::pi / 180;
// The widest facet, as the angle of the surface it spans, that a curved face may stand for.
constexpr double largestChordAngle = 3 * std::numbers::pi / 180;
// The most a facet of a curved face may turn from the surface under it.
constexpr double largestFacetTilt = 20 * std::numbers::pi / 180;

// Grows sets of edge-connected facets of the region that lie within the tolerance of
// the first facet's plane and face its way.
std::vector<std::vector<int>> coplanarSets(const MeshData& mesh, const std::vector<int>& region, double tolerance,
                                           std::vector<char>& placed) {
    constexpr double parallel = 1e-6;  // 1 - cos of the largest angle between merged facets
    std::vector<std::vector<int>> sets;
    for (int seed : region) {
        if (placed[size_t(seed)]) continue;
        const auto normal = facetNormal(mesh, seed);
        if (!normal) {
            placed[size_t(seed)] = 1;
            sets.push_back({seed});
            continue;
        }
        const gp_Pln plane(positionOf(mesh, mesh.facets[size_t(seed)][0]), *normal);
        sets.push_back(grownRegion(mesh, {seed}, placed, [&](int, int, int g) {
            const auto n = facetNormal(mesh, g);
            if (!n || n->Dot(*normal) < 1 - parallel) return false;
            for (int k = 0; k < 3; ++k)
                if (plane.Distance(positionOf(mesh, mesh.facets[size_t(g)][size_t(k)])) > tolerance) return false;
            return true;
        }));
    }
    return sets;
}

// The radius of the surface's sharper curvature near p: its radius for a cylinder or a
// sphere, for a cone the distance from the axis over the cosine of its half angle.
double curvatureRadius(const SurfaceFit& fit, const gp_Pnt& p) {
    if (fit.kind != FitKind::cone) return fit.radius;
    const gp_XYZ d = p.XYZ() - fit.frame.Location().XYZ(), z = fit.frame.Direction().XYZ();
    return (d - d.Dot(z) * z).Modulus() / std::cos(fit.semiAngle);
}

// The body check's test for a solid thinner than the tolerance, on the facets, which
// is cheaper than on curved faces with hundreds of edges.
bool hasVolume(const MeshData& mesh) {
    double volume = 0, area = 0;
    for (int f = 0; f < int(mesh.facets.size()); ++f) {
        const auto& facet = mesh.facets[size_t(f)];
        volume += positionOf(mesh, facet[0]).XYZ().Dot(positionOf(mesh, facet[1]).XYZ().Crossed(positionOf(mesh, facet[2]).XYZ())) / 6;
        area += facetCross(mesh, f).Magnitude() / 2;
    }
    return 2 * volume > 1e-5 * area;
}

TopoDS_Shape solidOfMesh(const MeshData& mesh) {
    Bnd_Box box;
    for (const auto& p : mesh.positions) box.Add(gp_Pnt(p[0], p[1], p[2]));
    const double size = box.IsVoid() ? 0 : std::sqrt(box.SquareExtent());
    double farthest = 0;  // from the origin, on any axis
    for (const auto& p : mesh.positions) farthest = std::max({farthest, std::abs(p[0]), std::abs(p[1]), std::abs(p[2])});
    // Float coordinates of a file put corners a little off their plane or surface: by
    // a part in ten million of the model's size, or of its distance from the origin.
    const double tolerance = std::max({units::lengthIn(1e-8), 2e-7 * size, 2e-7 * farthest});
    if (!neighboursOf(mesh).closed || mesh.facets.size() < 4) fail(pkx::err::modelling_failure, "mesh", 1);
    MeshSolidBuilder builder(mesh, tolerance);
    std::vector<char> placed(mesh.facets.size(), 0);
    auto facetByFacet = [&](const std::vector<int>& facets) {
        for (int f : facets) {
            const auto& facet = mesh.facets[size_t(f)];
            const auto normal = facetNormal(mesh, f);
            if (!normal) fail(pkx::err::modelling_failure, "mesh", 1);
            builder.addPlanarFace(positionOf(mesh, facet[0]), *normal, {{facet[0], facet[1], facet[2]}});
        }
    };
    auto planar = [&](const std::vector<int>& facets, const gp_Pnt& origin, const gp_Dir& normal) {
        bool simple = true;
        auto loops = facets.size() > 1 ? regionBorders(mesh, facets, &simple) : std::vector<std::vector<int>>{};
        if (loops.empty() || !simple) facetByFacet(facets);
        else builder.addPlanarFace(origin, normal, loops);
    };
    auto faceted = [&](const std::vector<int>& region) {
        for (const auto& set : coplanarSets(mesh, region, tolerance, placed)) {
            const auto normal = facetNormal(mesh, set.front());
            if (!normal) fail(pkx::err::modelling_failure, "mesh", 1);
            planar(set, positionOf(mesh, mesh.facets[size_t(set.front())][0]), *normal);
        }
    };
    // A curved face stands for its facets only where it lies as close to each of them,
    // inside as at its corners, as to the chords of a finely faceted surface (a facet
    // across three degrees of it): a surface through the corners of coarse facets
    // bulges past them, and the body grows or shrinks against the mesh. Checked at each
    // facet's centre and the middles of its sides, where a chord is farthest from the
    // surface.
    auto hugsFacets = [&](const SurfaceFit& fit, const std::vector<int>& region) {
        const SurfaceDistance to(fit);
        const double chordDepth = 1 - std::cos(largestChordAngle / 2);  // per unit of curvature radius
        for (int f : region) {
            const auto& facet = mesh.facets[size_t(f)];
            const gp_XYZ a = positionOf(mesh, facet[0]).XYZ(), b = positionOf(mesh, facet[1]).XYZ(),
                         c = positionOf(mesh, facet[2]).XYZ();
            const double allowed = std::max(tolerance, chordDepth * curvatureRadius(fit, gp_Pnt((a + b + c) / 3)));
            for (const gp_XYZ& p : {(a + b + c) / 3, (a + b) / 2, (b + c) / 2, (c + a) / 2})
                if (to(gp_Pnt(p)) > allowed) return false;
        }
        return true;
    };
    // A curved face needs facets that follow its surface, not just corners on it: two
    // planes at a shallow angle have corners on a cylinder too.
    // Checked at the corners: at a chord's middle its normal is the surface's.
    auto followsSurface = [&](const SurfaceFit& fit, const std::vector<int>& region) {
        if (!hugsFacets(fit, region)) return false;
        const FittedSurface carrier(fit, fit.frame);
        const Handle(Geom_Surface) surface = carrier.surface();
        for (int f : region) {
            const gp_Vec m = facetCross(mesh, f);
            if (m.Magnitude() <= 0) return false;
            for (int corner : mesh.facets[size_t(f)]) {
                const gp_Pnt2d at = carrier.uv(positionOf(mesh, corner));
                gp_Pnt p;
                gp_Vec du, dv;
                surface->D1(at.X(), at.Y(), p, du, dv);
                const gp_Vec n = du.Crossed(dv);
                if (n.Magnitude() <= 0) return false;
                const double angle = n.Angle(m);
                if (std::min(angle, std::numbers::pi - angle) > largestFacetTilt) return false;
            }
        }
        return true;
    };
    // One face for the region when a surface fits it; false leaves the region unbuilt.
    // Thousands of candidate regions are fitted: their lists reuse one set of buffers.
    std::vector<int> corners;
    std::vector<gp_Pnt> points;
    std::vector<gp_Vec> normals;
    auto fitOf = [&](const std::vector<int>& region, bool onlyCylinder = false) -> std::optional<SurfaceFit> {
        if (region.size() < 2) return std::nullopt;
        corners.clear();
        for (int f : region) corners.insert(corners.end(), mesh.facets[size_t(f)].begin(), mesh.facets[size_t(f)].end());
        std::sort(corners.begin(), corners.end());
        corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
        points.clear();
        for (int i : corners) points.push_back(positionOf(mesh, i));
        normals.clear();
        for (int f : region) normals.push_back(facetCross(mesh, f));
        return onlyCylinder ? fitSurfaceIfCylinder(points, normals, tolerance) : fitSurface(points, normals, tolerance);
    };
    auto oneFace = [&](const std::vector<int>& region, bool wholePiece) {
        const auto fit = fitOf(region);
        if (!fit) return false;
        if (fit->kind == FitKind::plane) {
            for (int f : region) placed[size_t(f)] = 1;
            planar(region, fit->frame.Location(), fit->frame.Direction());
            return true;
        }
        if (!followsSurface(*fit, region)) return false;
        if (wholePiece && fit->kind == FitKind::sphere) {
            builder.addClosedFace(new Geom_SphericalSurface(fit->frame, fit->radius));
            return true;
        }
        bool simple = true;
        if (!builder.addCurvedFace(*fit, region, regionBorders(mesh, region, &simple), simple)) return false;
        for (int f : region) placed[size_t(f)] = 1;
        return true;
    };
    // Regions first bounded only by hard edges, so a cylinder of a few dozen facets is
    // one region; where no surface fits, by the degree rule, then facet sets.
    // Within a region that no one surface fits (a fillet between two sides), runs of
    // neighbouring smooth regions that one cylinder fits become one face each. Only
    // cylinders: each ring of a faceted torus has its corners on a cone and a sphere.
    std::vector<int> partOf(mesh.facets.size(), -1);
    auto within = [&](const SurfaceFit& fit, const std::vector<int>& part, double distance) {
        const SurfaceDistance to(fit);
        for (int f : part)
            for (int i : mesh.facets[size_t(f)])
                if (to(positionOf(mesh, i)) > distance) return false;
        return true;
    };
    // A faceted cylinder has every facet with a side along the axis, as a fillet's
    // strips do; short runs on other curved surfaces may still fit one.
    auto ruled = [&](const SurfaceFit& fit, const std::vector<int>& part) {
        const gp_Dir axis = fit.frame.Direction();
        for (int f : part) {
            const auto& facet = mesh.facets[size_t(f)];
            bool along = false;
            for (int k = 0; k < 3 && !along; ++k) {
                const gp_Vec side(positionOf(mesh, facet[size_t(k)]), positionOf(mesh, facet[size_t((k + 1) % 3)]));
                along = side.Magnitude() > 0 && side.Crossed(gp_Vec(axis)).Magnitude() <= 1e-3 * side.Magnitude();
            }
            if (!along) return false;
        }
        return true;
    };
    // Whether some one direction could lie along a side of every facet, as `ruled` asks
    // of a fitted axis: that axis is within a thousandth of a side of the first facet,
    // and so within two thousandths of a side of each facet. No is cheap to tell and
    // saves the fit.
    auto mayBeRuled = [&](const std::vector<int>& facets) {
        const auto& first = mesh.facets[size_t(facets.front())];
        for (int k = 0; k < 3; ++k) {
            const gp_Vec along(positionOf(mesh, first[size_t(k)]), positionOf(mesh, first[size_t((k + 1) % 3)]));
            if (!(along.Magnitude() > 0)) continue;
            auto hasSideAlong = [&](int f) {
                const auto& facet = mesh.facets[size_t(f)];
                for (int j = 0; j < 3; ++j) {
                    const gp_Vec side(positionOf(mesh, facet[size_t(j)]), positionOf(mesh, facet[size_t((j + 1) % 3)]));
                    if (side.Crossed(along).Magnitude() <= 2.5e-3 * side.Magnitude() * along.Magnitude()) return true;
                }
                return false;
            };
            if (std::all_of(facets.begin(), facets.end(), hasSideAlong)) return true;
        }
        return false;
    };
    // A cylinder that goes on smoothly past an end of its run, where no part on it
    // joined, curves along its axis too: a strip of a torus fits a cylinder over a
    // short span. A fillet's run ends at hard edges, or where its sides take over along
    // the rulings.
    std::vector<char> inRun(mesh.facets.size(), 0);
    auto endsAtHardEdges = [&](const SurfaceFit& fit, const std::vector<int>& facets) {
        for (int f : facets) inRun[size_t(f)] = 1;
        const gp_Vec axis(fit.frame.Direction());
        bool hard = true;
        for (size_t i = 0; i < facets.size() && hard; ++i) {
            const int f = facets[i];
            const auto& facet = mesh.facets[size_t(f)];
            for (int k = 0; k < 3 && hard; ++k) {
                const int g = neighboursOf(mesh).across[size_t(f)][size_t(k)];
                if (g >= 0 && inRun[size_t(g)]) continue;
                const gp_Vec side(positionOf(mesh, facet[size_t(k)]), positionOf(mesh, facet[size_t((k + 1) % 3)]));
                const bool along = side.Crossed(axis).Magnitude() <= 1e-3 * side.Magnitude();
                hard = along || finIsSharp(mesh, f, k, hardEdgeAngle);
            }
        }
        for (int f : facets) inRun[size_t(f)] = 0;
        return hard;
    };
    auto onSurface = [&](const SurfaceFit& fit, const std::vector<int>& part) {
        return within(fit, part, tolerance) && ruled(fit, part) && followsSurface(fit, part);
    };
    auto curvedRuns = [&](const std::vector<int>& region, const std::vector<std::vector<int>>& parts) {
        for (size_t p = 0; p < parts.size(); ++p)
            for (int f : parts[p]) partOf[size_t(f)] = int(p);
        std::vector<char> used(parts.size(), 0), seen(parts.size(), 0);
        for (size_t p = 0; p < parts.size(); ++p) {
            if (used[p]) continue;
            std::vector<size_t> run{p}, frontier, waiting;
            std::vector<int> facets = parts[p];
            seen[p] = 1;
            auto reach = [&](size_t q) {
                for (int f : parts[q])
                    for (int g : neighboursOf(mesh).across[size_t(f)]) {
                        if (g < 0 || partOf[size_t(g)] < 0) continue;
                        const size_t r = size_t(partOf[size_t(g)]);
                        if (used[r] || seen[r]) continue;
                        seen[r] = 1;
                        frontier.push_back(r);
                    }
            };
            reach(p);
            std::optional<SurfaceFit> surface;
            for (size_t next = 0; next < frontier.size(); ++next) {
                const size_t q = frontier[next];
                // A part on the run's surface joins as it is; otherwise the surface is
                // fitted again with it, and parts refused before are asked again.
                if (!surface || !onSurface(*surface, parts[q])) {
                    // Far from the surface of three parts or more, no new fit takes it.
                    if (surface && run.size() >= 3 && !within(*surface, parts[q], 10 * tolerance)) {
                        waiting.push_back(q);
                        continue;
                    }
                    std::vector<int> candidate = facets;
                    candidate.insert(candidate.end(), parts[q].begin(), parts[q].end());
                    if (!mayBeRuled(candidate)) {
                        waiting.push_back(q);
                        continue;
                    }
                    // Only a cylinder joins parts into a run: the cone and sphere fits
                    // that come after it are not worth trying.
                    const auto fit = fitOf(candidate, true);
                    if (!fit || fit->kind != FitKind::cylinder || !ruled(*fit, candidate) || !followsSurface(*fit, candidate)) {
                        waiting.push_back(q);
                        continue;
                    }
                    surface = fit;
                    frontier.insert(frontier.end(), waiting.begin(), waiting.end());
                    waiting.clear();
                }
                facets.insert(facets.end(), parts[q].begin(), parts[q].end());
                run.push_back(q);
                reach(q);
            }
            for (size_t q : frontier) seen[q] = 0;
            for (size_t q : run) seen[q] = 0;
            if (run.size() >= 3 && surface && endsAtHardEdges(*surface, facets) && oneFace(facets, false)) {
                for (size_t q : run) used[q] = 1;
                continue;
            }
            // A long run that makes no face is not grown again from each of its parts.
            if (run.size() < 3) run.resize(1);
            for (size_t q : run) {
                used[q] = 1;
                if (!oneFace(parts[q], false)) faceted(parts[q]);
            }
        }
        for (int f : region) partOf[size_t(f)] = -1;
    };
    const auto regions = smoothRegions(mesh, hardEdgeAngle);
    std::vector<char> fine(mesh.facets.size(), 0);
    for (const auto& region : regions) {
        std::vector<std::vector<int>> parts;
        for (int seed : region)
            if (!fine[size_t(seed)])
                parts.push_back(grownRegion(mesh, {seed}, fine, [&](int f, int side, int) {
                    return !finIsSharp(mesh, f, side, smoothRegionAngle);
                }));
        // Two planes at a shallow angle have their corners on a cylinder: a curved face
        // needs one smooth region or at least three.
        if (parts.size() != 2 && oneFace(region, regions.size() == 1)) continue;
        curvedRuns(region, parts);
    }
    return builder.solid();
}

}  // namespace

int PK_MESH_make_bodies(int mesh, const pkx::MeshBodyOptions* options, int* n, int** bodies) {
    return fenced("PK_MESH_make_bodies", [&] {
        if (!n || !bodies) fail(pkx::err::bad_argument, "bodies", 3);
        if (options && options->body_type != pkx::token::body_type_solid) fail(pkx::err::unsupported, "options", 2);
        const auto data = requireMesh(mesh, "mesh", 1);
        // Each curved face passed the full check as it was built and planar faces are
        // right by construction: only a piece without volume is left to the check.
        auto record = std::make_shared<Record>();
        record->kind = Kind::body;
        record->tag = Session::get().newTag(Kind::body, 0);
        auto topo = makeTopology(solidOfMesh(*data), record->tag);
        topo->checkedValid = hasVolume(*data);
        record->topo = topo;
        record->bodyType = PK_BODY_type_solid_c;
        record->facet = true;
        Edit edit;
        edit.put(record);
        OutArrays out;
        *bodies = out.add(std::vector<int>{record->tag});
        *n = 1;
        edit.commit();
        out.keep();
    });
}
