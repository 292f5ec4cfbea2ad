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
#include "kernel/pkexchange.h"
#include "kernel/units.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>

using namespace mk;

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
// Fins turning by more than this always bound a face; below it, facets share a face
// when one surface fits them all.
constexpr double hardEdgeAngle = 30 * std::numbers::pi / 180;
// The most a facet of a curved face may turn from the surface under it.
constexpr double largestFacetTilt = 20 * std::numbers::pi / 180;

double wrapped(double a) {  // into (-pi, pi]
    while (a > std::numbers::pi) a -= twoPi;
    while (a <= -std::numbers::pi) a += twoPi;
    return a;
}

// A curved surface with its own parameters.
class Carrier {
public:
    Carrier(const SurfaceFit& fit, const gp_Ax3& frame) : fit(fit), frame(frame) {}
    gp_Pnt2d uv(const gp_Pnt& p) const {
        double u = 0, v = 0;
        switch (fit.kind) {
        case FitKind::cylinder: ElSLib::Parameters(gp_Cylinder(frame, fit.radius), p, u, v); break;
        case FitKind::cone: ElSLib::Parameters(gp_Cone(frame, fit.semiAngle, fit.radius), p, u, v); break;
        default: ElSLib::Parameters(gp_Sphere(frame, fit.radius), p, u, v); break;
        }
        return gp_Pnt2d(u, v);
    }
    Handle(Geom_Surface) surface() const {
        switch (fit.kind) {
        case FitKind::cylinder: return new Geom_CylindricalSurface(frame, fit.radius);
        case FitKind::cone: return new Geom_ConicalSurface(frame, fit.semiAngle, fit.radius);
        default: return new Geom_SphericalSurface(frame, fit.radius);
        }
    }

private:
    SurfaceFit fit;
    gp_Ax3 frame;
};

class SolidBuilder {
public:
    SolidBuilder(const MeshData& mesh, double tolerance) : mesh(mesh), tolerance(tolerance) { builder.MakeShell(shell); }

    // One planar face bounded by the loops (outer first is not required).
    void addPlanarFace(const gp_Pnt& origin, const gp_Dir& normal, const std::vector<std::vector<int>>& loops) {
        TopoDS_Face face;
        builder.MakeFace(face, new Geom_Plane(origin, normal), tolerance);
        for (const auto& loop : loops) {
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            for (size_t i = 0; i < loop.size(); ++i) builder.Add(wire, edge(loop[i], loop[(i + 1) % loop.size()]));
            wire.Closed(true);
            builder.Add(face, wire);
        }
        for (const auto& loop : loops)
            for (size_t i = 0; i < loop.size(); ++i)
                BRepLib::BuildPCurveForEdgeOnPlane(edge(loop[i], loop[(i + 1) % loop.size()]), face);
        builder.Add(shell, face);
    }

    // The whole closed piece as one face on the surface's natural bounds.
    void addClosedFace(const Handle(Geom_Surface)& surface) {
        BRepBuilderAPI_MakeFace made(surface, tolerance);
        builder.Add(shell, made.Face());
    }

    // One face of a cylinder, cone or sphere bounded by the region's borders; false
    // (and nothing added) when the borders do not map onto the surface's parameters.
    bool addCurvedFace(const SurfaceFit& fit, const std::vector<int>& facets, std::vector<std::vector<int>> loops,
                       bool simple);

    TopoDS_Shape solid() {
        shell.Closed(true);
        TopoDS_Solid made;
        builder.MakeSolid(made);
        builder.Add(made, shell);
        return made;
    }

private:
    TopoDS_Vertex vertex(int i) {
        auto [it, inserted] = vertices.try_emplace(i);
        if (inserted) builder.MakeVertex(it->second, positionOf(mesh, i), tolerance);
        return it->second;
    }

    // The edge from a to b; one edge per pair of positions, shared by its two faces.
    TopoDS_Edge edge(int a, int b) {
        const int low = std::min(a, b), high = std::max(a, b);
        auto [it, inserted] = edges.try_emplace({low, high});
        if (inserted) it->second = lineEdge(low, high);
        return TopoDS::Edge(a == low ? it->second.Oriented(TopAbs_FORWARD) : it->second.Oriented(TopAbs_REVERSED));
    }

    TopoDS_Edge lineEdge(int from, int to) {
        const gp_Pnt p = positionOf(mesh, from), q = positionOf(mesh, to);
        TopoDS_Edge e;
        builder.MakeEdge(e, new Geom_Line(p, gp_Dir(gp_Vec(p, q))), tolerance);
        builder.Add(e, vertex(from).Oriented(TopAbs_FORWARD));
        builder.Add(e, vertex(to).Oriented(TopAbs_REVERSED));
        builder.Range(e, 0, p.Distance(q));
        return e;
    }

    // The edge's parameter line in the face's parameters, from its first end to its
    // last, and the tolerance that covers its chord's distance from the surface.
    void putOnSurface(const TopoDS_Edge& e, const gp_Pnt2d& first, const gp_Pnt2d& last, const TopoDS_Face& face,
                      const Handle(Geom_Surface)& surface, const gp_Pnt2d* seamFirst = nullptr,
                      const gp_Pnt2d* seamLast = nullptr) {
        double t0 = 0, t1 = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(e, t0, t1);
        auto segment = [&](const gp_Pnt2d& a, const gp_Pnt2d& b) {
            TColgp_Array1OfPnt2d poles(1, 2);
            poles(1) = a;
            poles(2) = b;
            TColStd_Array1OfReal knots(1, 2);
            knots(1) = t0;
            knots(2) = t1;
            TColStd_Array1OfInteger mults(1, 2);
            mults.Init(2);
            return Handle(Geom2d_BSplineCurve)(new Geom2d_BSplineCurve(poles, knots, mults, 1));
        };
        double deviation = 0;
        for (double s : {0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875}) {
            const gp_XY at = first.XY() * (1 - s) + last.XY() * s;
            deviation = std::max(deviation, curve->Value(t0 + s * (t1 - t0)).Distance(surface->Value(at.X(), at.Y())));
        }
        const double needed = 1.5 * deviation + 2 * tolerance;
        if (seamFirst) builder.UpdateEdge(e, segment(first, last), segment(*seamFirst, *seamLast), face, needed);
        else builder.UpdateEdge(e, segment(first, last), face, needed);
        for (TopExp_Explorer it(e, TopAbs_VERTEX); it.More(); it.Next())
            builder.UpdateVertex(TopoDS::Vertex(it.Current()), needed);
    }

    const MeshData& mesh;
    double tolerance;
    BRep_Builder builder;
    TopoDS_Shell shell;
    std::unordered_map<int, TopoDS_Vertex> vertices;
    std::map<std::pair<int, int>, TopoDS_Edge> edges;
};

bool SolidBuilder::addCurvedFace(const SurfaceFit& fit, const std::vector<int>& facets,
                                 std::vector<std::vector<int>> loops, bool simple) {
    if (loops.empty() || !simple) return false;
    gp_Ax3 frame = fit.frame;
    auto angleOf = [&](const gp_Ax3& f, int i) { return Carrier(fit, f).uv(positionOf(mesh, i)).X(); };
    // How often each loop winds about the frame's axis; empty when a step jumps.
    auto windingsAbout = [&](const gp_Ax3& f) {
        std::vector<int> winding(loops.size(), 0);
        for (size_t l = 0; l < loops.size(); ++l) {
            double turn = 0;
            const auto& loop = loops[l];
            for (size_t i = 0; i < loop.size(); ++i) {
                const double step = wrapped(angleOf(f, loop[(i + 1) % loop.size()]) - angleOf(f, loop[i]));
                if (std::abs(step) > std::numbers::pi / 2) return std::vector<int>{};
                turn += step;
            }
            winding[l] = int(std::lround(turn / twoPi));
            if (std::abs(turn - winding[l] * twoPi) > 1e-3) return std::vector<int>{};
        }
        return winding;
    };
    auto windingLoops = [](const std::vector<int>& w) { return std::count_if(w.begin(), w.end(), [](int x) { return x != 0; }); };
    bool cap = false;  // a sphere's region round one pole
    if (fit.kind == FitKind::sphere) {
        gp_XYZ mean(0, 0, 0);
        for (int f : facets) mean += facetCross(mesh, f).XYZ();
        if (mean.Modulus() <= 0) return false;
        const gp_Dir towards(mean);
        // A region that one loop rings has its pole on the mean normal; any other has
        // its poles away from it, on an axis square to the mean normal.
        frame = gp_Ax3(fit.frame.Location(), towards);
        const auto w = windingsAbout(frame);
        cap = !w.empty() && windingLoops(w) == 1;
        if (!cap)
            frame = gp_Ax3(fit.frame.Location(),
                           towards.IsParallel(gp::DX(), 0.5) ? towards.Crossed(gp::DY()) : towards.Crossed(gp::DX()));
    }
    // Which way the surface faces, from the region's largest facet.
    int largest = facets.front();
    for (int f : facets)
        if (facetCross(mesh, f).SquareMagnitude() > facetCross(mesh, largest).SquareMagnitude()) largest = f;
    const auto& big = mesh.facets[size_t(largest)];
    bool sameSense = true;
    const gp_Pnt middle((positionOf(mesh, big[0]).XYZ() + positionOf(mesh, big[1]).XYZ() + positionOf(mesh, big[2]).XYZ()) / 3);
    {
        const Carrier probe(fit, frame);
        const gp_Pnt2d at = probe.uv(middle);
        gp_Pnt p;
        gp_Vec du, dv;
        probe.surface()->D1(at.X(), at.Y(), p, du, dv);
        sameSense = du.Crossed(dv).Dot(facetCross(mesh, largest)) >= 0;
        // Built along the surface's own normal, then turned over.
        if (!sameSense)
            for (auto& loop : loops) std::reverse(loop.begin(), loop.end());
    }
    const std::vector<int> winding = windingsAbout(frame);
    if (winding.empty()) return false;
    const auto wraps = windingLoops(winding);
    int up = -1, down = -1;  // the two loops of a band, winding forwards and back; a cap's one
    if (cap) {
        if (wraps != 1) return false;
        up = int(std::find(winding.begin(), winding.end(), 1) - winding.begin());
        if (up >= int(loops.size())) return false;
        frame.Rotate(frame.Axis(), angleOf(frame, loops[size_t(up)][0]));
    } else if (wraps == 2 && fit.kind != FitKind::sphere) {
        for (size_t l = 0; l < loops.size(); ++l) {
            if (winding[l] == 1) up = int(l);
            if (winding[l] == -1) down = int(l);
        }
        if (up < 0 || down < 0) return false;
        // The seam starts at the first position of the forward loop: its angle is 0.
        const double turn = angleOf(frame, loops[size_t(up)][0]);
        frame.Rotate(frame.Axis(), turn);
    } else if (wraps == 0) {
        // Parameters start in the widest gap between the region's angles.
        std::vector<double> angles;
        for (const auto& loop : loops)
            for (int i : loop) angles.push_back(angleOf(frame, i));
        std::sort(angles.begin(), angles.end());
        double gap = angles.front() + twoPi - angles.back(), at = angles.back() + gap / 2;
        for (size_t i = 1; i < angles.size(); ++i)
            if (angles[i] - angles[i - 1] > gap) {
                gap = angles[i] - angles[i - 1];
                at = angles[i - 1] + gap / 2;
            }
        if (gap < 1e-3) return false;
        frame.Rotate(frame.Axis(), at);
    } else {
        return false;
    }
    const Carrier carrier(fit, frame);
    if (fit.kind == FitKind::sphere)
        for (const auto& loop : loops)
            for (int i : loop)
                if (std::abs(carrier.uv(positionOf(mesh, i)).Y()) > (cap ? 1.5 : 1.4)) return false;
    const Handle(Geom_Surface) surface = carrier.surface();
    // Parameters along each loop, the angle kept continuous from its first position.
    auto unwrappedLoop = [&](const std::vector<int>& loop, double start) {
        std::vector<gp_Pnt2d> out;
        double u = start, previous = 0;
        for (size_t i = 0; i <= loop.size(); ++i) {
            const gp_Pnt2d p = carrier.uv(positionOf(mesh, loop[i % loop.size()]));
            if (i > 0) u += wrapped(p.X() - previous);
            previous = p.X();
            out.emplace_back(u, p.Y());
        }
        return out;
    };
    TopoDS_Face face;
    builder.MakeFace(face, surface, tolerance);
    std::vector<std::tuple<TopoDS_Edge, gp_Pnt2d, gp_Pnt2d>> placed;
    auto addLoopEdges = [&](TopoDS_Wire& wire, const std::vector<int>& loop, const std::vector<gp_Pnt2d>& uv) {
        for (size_t i = 0; i < loop.size(); ++i) {
            const int a = loop[i], b = loop[(i + 1) % loop.size()];
            const TopoDS_Edge e = edge(a, b);
            builder.Add(wire, e);
            // The edge runs from its smaller position to its larger.
            placed.emplace_back(e, a < b ? uv[i] : uv[i + 1], a < b ? uv[i + 1] : uv[i]);
        }
    };
    auto inside = [&](const std::vector<gp_Pnt2d>& uv, double low, double high) {
        return std::all_of(uv.begin(), uv.end(), [&](const gp_Pnt2d& p) { return p.X() > low && p.X() < high; });
    };
    std::vector<TopoDS_Wire> wires;
    TopoDS_Edge seam;
    gp_Pnt2d seamLeft[2], seamRight[2];
    TopoDS_Edge pole;
    if (cap) {
        // Up the seam from the loop's first position to the pole, round the pole
        // (an edge without extent) and down again.
        const auto& ring = loops[size_t(up)];
        const auto uv = unwrappedLoop(ring, 0);
        if (std::abs(uv.back().X() - twoPi) > 1e-6) return false;
        for (size_t l = 0; l < loops.size(); ++l) {
            if (int(l) == up) continue;
            const auto hole = unwrappedLoop(loops[l], carrier.uv(positionOf(mesh, loops[l][0])).X());
            if (!inside(hole, 0, twoPi)) return false;
        }
        const double vA = uv.front().Y(), r = fit.radius;
        const gp_Pnt centre = frame.Location();
        const gp_Dir x = frame.XDirection(), z = frame.Direction();
        const gp_Dir along(std::cos(vA) * x.XYZ() + std::sin(vA) * z.XYZ());
        const gp_Dir upwards(-std::sin(vA) * x.XYZ() + std::cos(vA) * z.XYZ());
        TopoDS_Vertex top;
        builder.MakeVertex(top, centre.Translated(gp_Vec(z) * r), tolerance);
        seam = TopoDS_Edge();
        builder.MakeEdge(seam, new Geom_Circle(gp_Ax2(centre, along.Crossed(upwards), along), r), tolerance);
        builder.Add(seam, vertex(ring[0]).Oriented(TopAbs_FORWARD));
        builder.Add(seam, top.Oriented(TopAbs_REVERSED));
        builder.Range(seam, 0, std::numbers::pi / 2 - vA);
        builder.MakeEdge(pole);
        builder.Add(pole, top.Oriented(TopAbs_FORWARD));
        builder.Add(pole, top.Oriented(TopAbs_REVERSED));
        builder.Degenerated(pole, Standard_True);
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        addLoopEdges(wire, ring, uv);
        builder.Add(wire, seam.Oriented(TopAbs_FORWARD));
        builder.Add(wire, pole.Oriented(TopAbs_FORWARD));
        builder.Add(wire, seam.Oriented(TopAbs_REVERSED));
        wire.Closed(true);
        wires.push_back(wire);
        for (size_t l = 0; l < loops.size(); ++l) {
            if (int(l) == up) continue;
            TopoDS_Wire hole;
            builder.MakeWire(hole);
            addLoopEdges(hole, loops[l], unwrappedLoop(loops[l], carrier.uv(positionOf(mesh, loops[l][0])).X()));
            hole.Closed(true);
            wires.push_back(hole);
        }
        for (const TopoDS_Wire& w : wires) builder.Add(face, w);
        for (const auto& [e, first, last] : placed) putOnSurface(e, first, last, face, surface);
        const double span = std::numbers::pi / 2 - vA;
        builder.UpdateEdge(seam, new Geom2d_Line(gp_Pnt2d(twoPi, vA), gp_Dir2d(0, 1)),
                           new Geom2d_Line(gp_Pnt2d(0, vA), gp_Dir2d(0, 1)), face, 2 * tolerance);
        builder.Range(seam, face, 0, span);
        builder.UpdateEdge(pole, new Geom2d_Line(gp_Pnt2d(twoPi, std::numbers::pi / 2), gp_Dir2d(-1, 0)), face, tolerance);
        builder.Range(pole, face, 0, twoPi);
        builder.UpdateVertex(vertex(ring[0]), 2 * tolerance);
        if (!BRepCheck_Analyzer(face, Standard_True).IsValid()) return false;
        builder.Add(shell, sameSense ? face : TopoDS::Face(face.Reversed()));
        return true;
    }
    if (up >= 0) {
        const auto& forward = loops[size_t(up)];
        const auto& back = loops[size_t(down)];
        // The seam ends at the back loop's position nearest to angle 0.
        size_t nearest = 0;
        for (size_t i = 1; i < back.size(); ++i)
            if (std::abs(wrapped(carrier.uv(positionOf(mesh, back[i])).X())) <
                std::abs(wrapped(carrier.uv(positionOf(mesh, back[nearest])).X())))
                nearest = i;
        std::vector<int> backLoop(back.begin() + long(nearest), back.end());
        backLoop.insert(backLoop.end(), back.begin(), back.begin() + long(nearest));
        const auto forwardUv = unwrappedLoop(forward, 0);
        const double endAngle = wrapped(carrier.uv(positionOf(mesh, backLoop[0])).X());
        const auto backUv = unwrappedLoop(backLoop, endAngle + twoPi);
        if (std::abs(forwardUv.back().X() - twoPi) > 1e-6 || std::abs(backUv.back().X() - endAngle) > 1e-6) return false;
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        addLoopEdges(wire, forward, forwardUv);
        if (forward[0] == backLoop[0]) return false;
        seam = lineEdge(forward[0], backLoop[0]);
        builder.Add(wire, seam.Oriented(TopAbs_FORWARD));
        addLoopEdges(wire, backLoop, backUv);
        builder.Add(wire, seam.Oriented(TopAbs_REVERSED));
        wire.Closed(true);
        wires.push_back(wire);
        seamRight[0] = forwardUv.back();
        seamRight[1] = backUv.front();
        seamLeft[0] = forwardUv.front();
        seamLeft[1] = backUv.back();
        for (size_t l = 0; l < loops.size(); ++l) {
            if (int(l) == up || int(l) == down) continue;
            const double start = carrier.uv(positionOf(mesh, loops[l][0])).X();
            const auto uv = unwrappedLoop(loops[l], start);
            if (!inside(uv, std::max(0.0, endAngle) + 1e-9, twoPi + std::min(0.0, endAngle) - 1e-9)) return false;
            TopoDS_Wire hole;
            builder.MakeWire(hole);
            addLoopEdges(hole, loops[l], uv);
            hole.Closed(true);
            wires.push_back(hole);
        }
    } else {
        for (const auto& loop : loops) {
            const auto uv = unwrappedLoop(loop, carrier.uv(positionOf(mesh, loop[0])).X());
            if (!inside(uv, 0, twoPi)) return false;
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            addLoopEdges(wire, loop, uv);
            wire.Closed(true);
            wires.push_back(wire);
        }
    }
    for (const TopoDS_Wire& wire : wires) builder.Add(face, wire);
    for (const auto& [e, first, last] : placed) putOnSurface(e, first, last, face, surface);
    if (!seam.IsNull()) putOnSurface(seam, seamRight[0], seamRight[1], face, surface, &seamLeft[0], &seamLeft[1]);
    if (!BRepCheck_Analyzer(face, Standard_True).IsValid()) return false;
    builder.Add(shell, sameSense ? face : TopoDS::Face(face.Reversed()));
    return true;
}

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
    // Float coordinates of a file put coplanar corners a little off their plane.
    const double tolerance = std::max(units::lengthIn(1e-8), 2e-7 * size);
    if (!neighboursOf(mesh).closed || mesh.facets.size() < 4) fail(pkx::err::modelling_failure, "mesh", 1);
    SolidBuilder builder(mesh, tolerance);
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
    // A curved face needs facets that follow its surface, not just corners on it: two
    // planes at a shallow angle have corners on a cylinder too.
    // Checked at the corners: at a chord's middle its normal is the surface's.
    auto followsSurface = [&](const SurfaceFit& fit, const std::vector<int>& region) {
        const Carrier carrier(fit, fit.frame);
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
    auto fitOf = [&](const std::vector<int>& region) -> std::optional<SurfaceFit> {
        if (region.size() < 2) return std::nullopt;
        std::vector<int> corners;
        corners.reserve(region.size() * 3);
        for (int f : region) corners.insert(corners.end(), mesh.facets[size_t(f)].begin(), mesh.facets[size_t(f)].end());
        std::sort(corners.begin(), corners.end());
        corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
        std::vector<gp_Pnt> points;
        points.reserve(corners.size());
        for (int i : corners) points.push_back(positionOf(mesh, i));
        std::vector<gp_Vec> normals;
        normals.reserve(region.size());
        for (int f : region) normals.push_back(facetCross(mesh, f));
        return fitSurface(points, normals, tolerance);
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
    // neighbouring smooth regions that one curved surface fits become one face each.
    std::vector<int> partOf(mesh.facets.size(), -1);
    auto within = [&](const SurfaceFit& fit, const std::vector<int>& part, double distance) {
        const SurfaceDistance to(fit);
        for (int f : part)
            for (int i : mesh.facets[size_t(f)])
                if (to(positionOf(mesh, i)) > distance) return false;
        return true;
    };
    auto onSurface = [&](const SurfaceFit& fit, const std::vector<int>& part) {
        return within(fit, part, tolerance) && followsSurface(fit, part);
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
                    const auto fit = fitOf(candidate);
                    if (!fit || fit->kind == FitKind::plane || !followsSurface(*fit, candidate)) {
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
            if (run.size() >= 3 && oneFace(facets, false)) {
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
