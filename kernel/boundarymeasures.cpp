// Closed-form areas and volumes by Green's theorem in the face's parameter space: the
// integral over the face becomes one along its boundary's lines and circles.
#include "kernel/boundarymeasures.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin2d.hxx>
#include <gp_Pln.hxx>

#include <cmath>

namespace mk {

namespace {

// Measures planar and cylindrical faces from their parameter-space edges alone. boundaryArea takes
// one face and boundaryVolume sums a flux share over a shape's faces; both go through
// faceIntegral, which picks the formula by surface type and gets its sums from boundaryIntegrals.
// An empty optional passes straight up from any step that meets an unsupported surface, curve or
// orientation, so a partial sum is not returned. sinc serves the sine and cosine sums on lines: at
// 0, where u is constant along the line, its series gives 1 instead of 0/0.
double sinc(double x) { return std::abs(x) < 1e-4 ? 1 - x * x / 6 : std::sin(x) / x; }

// Boundary integrals over the face's domain, its boundary run with the domain on the
// left: u dv, sin u dv and -cos u dv (the last two only when asked).
struct Integrals {
    double u = 0, sin = 0, cos = 0;
};

std::optional<Integrals> boundaryIntegrals(const TopoDS_Face& forward, bool trigonometric) {
    Integrals sum;
    int edges = 0;
    // The explorer meets a cylinder's seam edge twice, once per orientation, and both visits
    // count: for u from 0 to 2π and height 3 they give 6π and 0.
    for (TopExp_Explorer it(forward, TopAbs_EDGE); it.More(); it.Next(), ++edges) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        const TopAbs_Orientation o = edge.Orientation();
        if ((o != TopAbs_FORWARD && o != TopAbs_REVERSED) || BRep_Tool::Degenerated(edge)) return std::nullopt;
        double first = 0, last = 0;
        Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, forward, first, last);
        while (!curve.IsNull() && curve->IsKind(STANDARD_TYPE(Geom2d_TrimmedCurve)))
            curve = Handle(Geom2d_TrimmedCurve)::DownCast(curve)->BasisCurve();
        if (curve.IsNull() || !std::isfinite(first) || !std::isfinite(last)) return std::nullopt;
        // A reversed edge swaps its limits, so span turns negative and the edge subtracts what it
        // would add forward.
        const double t0 = o == TopAbs_REVERSED ? last : first, t1 = o == TopAbs_REVERSED ? first : last;
        const double span = t1 - t0;
        if (Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(curve); !line.IsNull()) {
            const gp_Lin2d l = line->Lin2d();
            const double u0 = l.Location().X(), a = l.Direction().X(), b = l.Direction().Y();
            sum.u += b * span * (u0 + a * (t0 + t1) / 2);
            if (trigonometric) {
                // The integral of sin(u0 + a t) over the span is span * sin(middle) * sinc(a *
                // span / 2), and likewise for cosine.
                const double middle = u0 + a * (t0 + t1) / 2, factor = b * span * sinc(a * span / 2);
                sum.sin += factor * std::sin(middle);
                sum.cos -= factor * std::cos(middle);
            }
        } else if (Handle(Geom2d_Circle) circle = Handle(Geom2d_Circle)::DownCast(curve);
                   !circle.IsNull() && !trigonometric) {
            const gp_Circ2d c = circle->Circ2d();
            const double cx = c.Location().X(), r = c.Radius();
            const double xx = c.XAxis().Direction().X(), xy = c.XAxis().Direction().Y();
            const double yx = c.YAxis().Direction().X(), yy = c.YAxis().Direction().Y();
            // Antiderivative of u dv with both axes kept general, so a mirrored circle gets the
            // opposite sign; a full turn on standard axes gives πr².
            auto primitive = [&](double t) {
                const double s = std::sin(t), co = std::cos(t), s2 = std::sin(2 * t);
                return cx * r * (xy * co + yy * s) +
                       r * r * ((yx * yy - xx * xy) * s * s / 2 + xx * yy * (t / 2 + s2 / 4) - yx * xy * (t / 2 - s2 / 4));
            };
            sum.u += primitive(t1) - primitive(t0);
        } else {
            return std::nullopt;
        }
    }
    // Without edges the sum would be a false zero.
    if (edges == 0) return std::nullopt;
    return sum;
}

// The face's outward flux of the position (its share of three times the volume), or
// with `area` its area.
std::optional<double> faceIntegral(const TopoDS_Face& face, bool area) {
    const TopAbs_Orientation o = face.Orientation();
    if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) return std::nullopt;
    const double side = o == TopAbs_REVERSED ? -1 : 1;
    // Edges are read on the forward face, so the face's own orientation enters once, through side.
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    BRepAdaptor_Surface surface(forward, Standard_False);
    if (surface.GetType() == GeomAbs_Plane) {
        const auto sums = boundaryIntegrals(forward, false);
        if (!sums) return std::nullopt;
        if (area) return std::abs(sums->u);
        const gp_Ax3 frame = surface.Plane().Position();
        const gp_XYZ normal = frame.XDirection().XYZ().Crossed(frame.YDirection().XYZ());
        // The position's component along the normal is constant on a plane, so the flux is that
        // constant times the signed area.
        return side * frame.Location().XYZ().Dot(normal) * sums->u;
    }
    if (surface.GetType() == GeomAbs_Cylinder) {
        const gp_Cylinder cylinder = surface.Cylinder();
        const double r = cylinder.Radius();
        const auto sums = boundaryIntegrals(forward, !area);
        if (!sums) return std::nullopt;
        if (area) return r * std::abs(sums->u);
        // The surface's own normal is the outward radial one on a right-handed frame.
        const gp_Ax3 frame = cylinder.Position();
        const double handed = frame.Direct() ? 1 : -1;
        const gp_XYZ origin = frame.Location().XYZ();
        const double ox = origin.Dot(frame.XDirection().XYZ()), oy = origin.Dot(frame.YDirection().XYZ());
        // With u as the angle, position dot normal is ox cos u + oy sin u + r; Green's theorem
        // turns these terms into the sin, cos and u sums, and the outer r scales du dv to area.
        return side * handed * r * (ox * sums->sin + oy * sums->cos + r * sums->u);
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> boundaryArea(const TopoDS_Shape& face) {
    if (face.IsNull() || face.ShapeType() != TopAbs_FACE) return std::nullopt;
    return faceIntegral(TopoDS::Face(face), true);
}

std::optional<double> boundaryVolume(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return std::nullopt;
    double flux = 0;
    int faces = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next(), ++faces) {
        const auto share = faceIntegral(TopoDS::Face(it.Current()), false);
        if (!share) return std::nullopt;
        flux += *share;
    }
    if (faces == 0) return std::nullopt;
    // The position has divergence 3. Radius 2 and height 3 from the origin: side 24π, top 12π,
    // base 0, so 12π. This is a volume only if the faces close.
    return flux / 3;
}

}  // namespace mk
