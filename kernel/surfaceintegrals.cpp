// Face integrals by Green's theorem in the face's parameters: an inner integral
// along u from a fixed start, an outer one along every boundary curve in (u, v),
// both adaptive Gauss-Kronrod split at the breaks of the geometry's continuity.
#include "kernel/surfaceintegrals.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Curve.hxx>
#include <gp_Pln.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <algorithm>
#include <cmath>
#include <queue>
#include <vector>

namespace mk {

namespace {

using Vec = std::array<double, 10>;

// Kronrod 15-point nodes and weights with the embedded 7-point Gauss weights.
constexpr double kNodes[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                              0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                              0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                              0.207784955007898467600689403773245, 0.0};
constexpr double kKronrod[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double kGauss[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                              0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

// Splits allowed per integral. Rounding can hold a piece's error above any tolerance;
// the budget then ends the work with the best estimate it bought.
constexpr int kOuterSplits = 2000;
constexpr int kOuterSplitsPerPiece = 16;
constexpr int kInnerSplits = 64;

struct Rule {
    Vec kronrod{}, gauss{};
};

template <class F> Rule gaussKronrod(const F& f, double a, double b) {
    const double c = 0.5 * (a + b), h = 0.5 * (b - a);
    Rule r;
    const Vec fc = f(c);
    for (size_t i = 0; i < fc.size(); ++i) {
        r.kronrod[i] = kKronrod[7] * fc[i];
        r.gauss[i] = kGauss[3] * fc[i];
    }
    for (int j = 0; j < 7; ++j) {
        const double x = h * kNodes[j];
        const Vec f1 = f(c - x), f2 = f(c + x);
        for (size_t i = 0; i < fc.size(); ++i) {
            const double sum = f1[i] + f2[i];
            r.kronrod[i] += kKronrod[j] * sum;
            if (j % 2 == 1) r.gauss[i] += kGauss[j / 2] * sum;
        }
    }
    for (size_t i = 0; i < fc.size(); ++i) {
        r.kronrod[i] *= h;
        r.gauss[i] *= h;
    }
    return r;
}

double weightedError(const Rule& r, const Vec& weights) {
    double error = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        error = std::max(error, std::abs(r.kronrod[i] - r.gauss[i]) * weights[i]);
    return error;
}

double weightedSize(const Vec& v, const Vec& weights) {
    double size = 0;
    for (size_t i = 0; i < weights.size(); ++i) size = std::max(size, std::abs(v[i]) * weights[i]);
    return size;
}

// Halves the piece with the largest error until the errors sum to no more than the
// tolerance, raised to `relative` of the first estimate, or the splits run out. Pieces
// walked backwards (reversed edges) have a > b.
template <class F> void adapt(const F& f, const std::vector<double>& points, double tolerance, double relative,
                              const Vec& weights, int splits, Vec& sum) {
    struct Piece {
        double a, b;
        Rule rule;
        double error;
        bool operator<(const Piece& other) const { return error < other.error; }
    };
    std::priority_queue<Piece> open;
    double total = 0;
    // The first estimates are added up into `first` as they go in.
    auto push = [&](double a, double b, Vec* first) {
        Piece piece{a, b, gaussKronrod(f, a, b), 0};
        piece.error = weightedError(piece.rule, weights);
        total += piece.error;
        if (first)
            for (size_t i = 0; i < first->size(); ++i) (*first)[i] += piece.rule.kronrod[i];
        open.push(std::move(piece));
    };
    Vec first{};
    for (size_t k = 0; k + 1 < points.size(); ++k) push(points[k], points[k + 1], &first);
    if (relative > 0) tolerance = std::max(tolerance, relative * weightedSize(first, weights));
    auto add = [&](const Rule& rule) {
        for (size_t i = 0; i < sum.size(); ++i) sum[i] += rule.kronrod[i];
    };
    while (!open.empty() && total > tolerance && splits > 0) {
        Piece worst = open.top();
        open.pop();
        total -= worst.error;
        const double m = 0.5 * (worst.a + worst.b);
        if (m == worst.a || m == worst.b) {  // no halving left: the rule stands
            add(worst.rule);
            continue;
        }
        --splits;
        push(worst.a, m, nullptr);
        push(m, worst.b, nullptr);
    }
    for (; !open.empty(); open.pop()) add(open.top().rule);
}

// Interior break points of [a, b] from a sorted list, with both ends.
std::vector<double> piecesOf(double a, double b, const std::vector<double>& breaks) {
    const double lo = std::min(a, b), hi = std::max(a, b);
    std::vector<double> points{lo};
    const double margin = 1e-12 * std::max(1.0, hi - lo);
    for (double t : breaks)
        if (t > lo + margin && t < hi - margin) points.push_back(t);
    points.push_back(hi);
    if (a > b) std::reverse(points.begin(), points.end());
    return points;
}

std::vector<double> breaksOf(const TColStd_Array1OfReal& values) {
    std::vector<double> out;
    for (int i = values.Lower(); i <= values.Upper(); ++i)
        if (std::isfinite(values(i))) out.push_back(values(i));
    return out;
}

std::vector<double> uBreaks(const BRepAdaptor_Surface& surface) {
    try {
        const int n = surface.NbUIntervals(GeomAbs_C2);
        TColStd_Array1OfReal values(1, n + 1);
        surface.UIntervals(values, GeomAbs_C2);
        return breaksOf(values);
    } catch (const Standard_Failure&) {
        return {};
    }
}

std::vector<double> curveBreaks(const Handle(Geom2d_Curve)& curve, double a, double b) {
    try {
        Geom2dAdaptor_Curve adaptor(curve, a, b);
        const int n = adaptor.NbIntervals(GeomAbs_C2);
        TColStd_Array1OfReal values(1, n + 1);
        adaptor.Intervals(values, GeomAbs_C2);
        return breaksOf(values);
    } catch (const Standard_Failure&) {
        return {};
    }
}

std::vector<double> spaceBreaks(const Handle(Geom_Curve)& curve, double a, double b) {
    try {
        GeomAdaptor_Curve adaptor(curve, a, b);
        const int n = adaptor.NbIntervals(GeomAbs_C2);
        TColStd_Array1OfReal values(1, n + 1);
        adaptor.Intervals(values, GeomAbs_C2);
        return breaksOf(values);
    } catch (const Standard_Failure&) {
        return {};
    }
}

// One edge of the face's boundary: its curve in space (on planes) or in the surface's
// parameters, and the points its walk is split at.
struct Boundary {
    Handle(Geom_Curve) space;
    Handle(Geom2d_Curve) plane;
    std::vector<double> points;
};

class FaceIntegral {
public:
    FaceIntegral(const TopoDS_Face& face, Measure measure, const gp_Pnt& origin, const Vec& weights)
        : forward_(TopoDS::Face(face.Oriented(TopAbs_FORWARD))),
          surface_(forward_, Standard_False),
          measure_(measure),
          origin_(origin.XYZ()),
          weights_(weights),
          sign_(face.Orientation() == TopAbs_REVERSED ? -1.0 : 1.0),
          breaks_(uBreaks(surface_)) {
        double u1, v0, v1;
        BRepTools::UVBounds(forward_, u0_, u1, v0, v1);
    }

    // The integral over the face, its error bounded by `tolerance` on the weighted mass.
    Vec integrate(double tolerance) const {
        std::vector<Boundary> boundary;
        const bool planar = surface_.GetType() == GeomAbs_Plane;
        for (TopExp_Explorer it(forward_, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge edge = TopoDS::Edge(it.Current());
            Boundary piece;
            double a = 0, b = 0;
            // On a plane the edge's own curve, measured in the plane's frame, is the
            // boundary: a curve stored in the plane's parameters may be an approximation.
            if (planar && !BRep_Tool::Degenerated(edge)) {
                TopLoc_Location location;
                Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, a, b);
                if (!curve.IsNull()) {
                    if (!location.IsIdentity())
                        curve = Handle(Geom_Curve)::DownCast(curve->Transformed(location.Transformation()));
                    piece.space = curve;
                }
            }
            if (piece.space.IsNull()) {
                piece.plane = BRep_Tool::CurveOnSurface(edge, forward_, a, b);
                if (piece.plane.IsNull()) continue;
            }
            const std::vector<double> breaks = piece.space.IsNull()
                                                   ? curveBreaks(piece.plane, std::min(a, b), std::max(a, b))
                                                   : spaceBreaks(piece.space, std::min(a, b), std::max(a, b));
            // Walked in the edge's direction in this face: anticlockwise about the outer loop.
            if (edge.Orientation() == TopAbs_REVERSED) std::swap(a, b);
            piece.points = piecesOf(a, b, breaks);
            boundary.push_back(std::move(piece));
        }
        size_t pieces = 0;
        for (const Boundary& piece : boundary) pieces += piece.points.size() - 1;
        const gp_Pln pln = planar ? surface_.Plane() : gp_Pln();
        Vec sum{};
        for (const Boundary& piece : boundary) {
            auto along = [&](double t) {
                double u = 0, v = 0, dv = 0;
                if (piece.space.IsNull()) {
                    gp_Pnt2d uv;
                    gp_Vec2d d;
                    piece.plane->D1(t, uv, d);
                    u = uv.X(), v = uv.Y(), dv = d.Y();
                } else {
                    gp_Pnt p;
                    gp_Vec d;
                    piece.space->D1(t, p, d);
                    const gp_Vec fromOrigin(pln.Location(), p);
                    u = fromOrigin.Dot(gp_Vec(pln.XAxis().Direction()));
                    v = fromOrigin.Dot(gp_Vec(pln.YAxis().Direction()));
                    dv = d.Dot(gp_Vec(pln.YAxis().Direction()));
                }
                Vec inner = innerIntegral(u, v);
                for (double& x : inner) x *= dv;
                return inner;
            };
            // Each edge's share of the tolerance and of the splits, by its pieces.
            const double share = double(piece.points.size() - 1) / double(std::max<size_t>(pieces, 1));
            adapt(along, piece.points, tolerance * share, 0, weights_,
                  int(std::ceil(kOuterSplits * share)) + kOuterSplitsPerPiece * int(piece.points.size() - 1), sum);
        }
        return sum;
    }

private:
    // The integrand at (u, v): the area element, or the flux that sums to the volume.
    Vec integrand(double u, double v) const {
        gp_Pnt p;
        gp_Vec du, dv;
        surface_.D1(u, v, p, du, dv);
        const gp_XYZ n = du.Crossed(dv).XYZ();
        const gp_XYZ q = p.XYZ() - origin_;
        const double x = q.X(), y = q.Y(), z = q.Z();
        if (measure_ == Measure::area) {
            const double a = n.Modulus();
            return {a, a * x, a * y, a * z, a * x * x, a * y * y, a * z * z, a * x * y, a * x * z, a * y * z};
        }
        const double nx = sign_ * n.X(), ny = sign_ * n.Y(), nz = sign_ * n.Z();
        // Fields whose divergence is 1, x, y, z, x^2, y^2, z^2, xy, xz, yz.
        return {(x * nx + y * ny + z * nz) / 3,
                x * x * nx / 2,
                y * y * ny / 2,
                z * z * nz / 2,
                x * x * x * nx / 3,
                y * y * y * ny / 3,
                z * z * z * nz / 3,
                x * x * y * nx / 2,
                x * x * z * nx / 2,
                y * y * z * ny / 2};
    }

    // The integrand's integral along u from the face's smallest u to `u`, at v.
    Vec innerIntegral(double u, double v) const {
        auto f = [&](double s) { return integrand(s, v); };
        Vec sum{};
        const std::vector<double> points = piecesOf(u0_, u, breaks_);
        adapt(f, points, 1e-300, 1e-13, weights_, kInnerSplits, sum);
        return sum;
    }

    TopoDS_Face forward_;
    BRepAdaptor_Surface surface_;
    Measure measure_;
    gp_XYZ origin_;
    Vec weights_;
    double sign_;
    std::vector<double> breaks_;
    double u0_ = 0;
};

}  // namespace

Moments exactMoments(const TopoDS_Shape& shape, Measure measure, const gp_Pnt& origin, double relative) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_False);
    const double extent = box.IsVoid() ? 1.0 : std::max(std::sqrt(box.SquareExtent()), 1e-9);
    double size = extent;
    // Each moment weighed by the powers of length it carries beyond the mass, the length
    // reaching from the origin across the shape: a shape far from the origin has moments
    // that large, and a tolerance tied to its own size alone is finer than rounding.
    if (!box.IsVoid()) {
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        const double dx = std::max(std::abs(x0 - origin.X()), std::abs(x1 - origin.X()));
        const double dy = std::max(std::abs(y0 - origin.Y()), std::abs(y1 - origin.Y()));
        const double dz = std::max(std::abs(z0 - origin.Z()), std::abs(z1 - origin.Z()));
        size = std::max(size, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    const Vec weights{1, 1 / size, 1 / size, 1 / size, 1 / (size * size), 1 / (size * size), 1 / (size * size),
                      1 / (size * size), 1 / (size * size), 1 / (size * size)};
    Moments out;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        GProp_GProps rough;
        BRepGProp::SurfaceProperties(face, rough);
        const double scale = std::abs(rough.Mass()) * (measure == Measure::volume ? extent : 1.0);
        if (!(scale > 0)) continue;
        const Vec face_moments = FaceIntegral(face, measure, origin, weights).integrate(relative * scale);
        for (size_t i = 0; i < face_moments.size(); ++i) out.values[i] += face_moments[i];
    }
    return out;
}

}  // namespace mk
