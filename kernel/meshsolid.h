// Faceted shells from mesh positions: planar faces bounded by chains of positions,
// one face on a fitted cylinder, cone or sphere bounded by a region's borders, and
// the solid they close. Faces share one edge per pair of positions and one vertex
// per position.
#pragma once

#include "kernel/exchangerecords.h"
#include "kernel/meshfit.h"
#include "kernel/meshregions.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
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
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>
#include <gp_Sphere.hxx>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace mk {

// A curved surface with its own parameters.
class FittedSurface {
public:
    FittedSurface(const SurfaceFit& fit, const gp_Ax3& frame) : fit(fit), frame(frame) {}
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

// The checker's verdict on a face, at a cost linear in its edges where they lie on
// straight parameter lines.
bool curvedFaceValid(const TopoDS_Face& face);

class MeshSolidBuilder {
public:
    MeshSolidBuilder(const MeshData& mesh, double tolerance) : mesh(mesh), tolerance(tolerance) { builder.MakeShell(shell); }

    // One planar face bounded by the loops (outer first is not required).
    void addPlanarFace(const gp_Pnt& origin, const gp_Dir& normal, const std::vector<std::vector<int>>& loops) {
        TopoDS_Face face;
        builder.MakeFace(face, new Geom_Plane(origin, normal), tolerance);
        std::vector<TopoDS_Edge> bounding;
        for (const auto& loop : loops) {
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            for (size_t i = 0; i < loop.size(); ++i) {
                bounding.push_back(edge(loop[i], loop[(i + 1) % loop.size()]));
                builder.Add(wire, bounding.back());
            }
            wire.Closed(true);
            builder.Add(face, wire);
        }
        const gp_Pln plane(origin, normal);
        for (const TopoDS_Edge& e : bounding) putOnPlane(e, face, plane);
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
        auto [it, inserted] = edges.try_emplace(int64_t(low) << 32 | int64_t(high));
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

    // The line edge's parameter line on a planar face: the line itself in the plane's
    // parameters, as a projection would give it, without one.
    void putOnPlane(const TopoDS_Edge& e, const TopoDS_Face& face, const gp_Pln& plane) {
        double t0 = 0, t1 = 0;
        const Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(BRep_Tool::Curve(e, t0, t1));
        const gp_Pnt start = line->Lin().Location();
        const gp_Dir along = line->Lin().Direction();
        double u = 0, v = 0;
        ElSLib::Parameters(plane, start, u, v);
        const gp_Vec2d direction(gp_Vec(along).Dot(gp_Vec(plane.XAxis().Direction())),
                                 gp_Vec(along).Dot(gp_Vec(plane.YAxis().Direction())));
        builder.UpdateEdge(e, new Geom2d_Line(gp_Pnt2d(u, v), gp_Dir2d(direction)), face, BRep_Tool::Tolerance(e));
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
    std::unordered_map<int64_t, TopoDS_Edge> edges;  // by the smaller position, then the larger
};

}  // namespace mk
