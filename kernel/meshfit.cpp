/*
 * Recovers a plane, cylinder, cone or sphere from the points and area-weighted facet normals of a
 * mesh region. For a cylinder or cone the normals give the axis, as an eigenvector of their
 * scatter matrix, and the points then give centre and radius through linear least squares. Each
 * fitter ends by measuring the points against its own result and returns nothing when one is off
 * by more than the tolerance. The fitters share no state: fitSurface runs them in turn and the
 * first success wins. SurfaceDistance measures points against a finished fit in the same way.
 */
#include "kernel/meshfit.h"

#include <math_Gauss.hxx>
#include <math_Jacobi.hxx>
#include <math_Matrix.hxx>
#include <math_Vector.hxx>

#include <algorithm>
#include <array>
#include <cmath>

namespace mk {

namespace {

// Sums w * v * vT. For a unit direction d, the product dT m d is the weighted sum of squared
// components along d, so the eigenvector of the smallest eigenvalue is the direction in which the
// vectors spread least.
struct Sym3 {
    double m[3][3] = {};
    void add(const gp_XYZ& v, double w) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] += w * v.Coord(i + 1) * v.Coord(j + 1);
    }
};

// The eigenvector of the smallest eigenvalue.
std::optional<gp_Dir> smallestAxis(const Sym3& s) {
    math_Matrix a(1, 3, 1, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a(i + 1, j + 1) = s.m[i][j];
    math_Jacobi jacobi(a);
    if (!jacobi.IsDone()) return std::nullopt;
    int best = 1;
    // The eigenvalues are compared rather than assumed to come sorted; on a tie the lower index
    // stays.
    for (int i = 2; i <= 3; ++i)
        if (jacobi.Value(i) < jacobi.Value(best)) best = i;
    math_Vector v(1, 3);
    jacobi.Vector(best, v);
    const gp_XYZ d(v(1), v(2), v(3));
    // gp_Dir throws on a vector of almost no length, so that case leaves here without a result.
    if (d.Modulus() < 1e-12) return std::nullopt;
    return gp_Dir(d);
}

// Least squares solution of rows . x = rhs (normal equations; n unknowns).
template <int N>
std::optional<std::array<double, N>> leastSquares(const std::vector<std::array<double, N + 1>>& rows) {
    // Each row holds N coefficients and then its right-hand side at index N. Only the summed
    // products are kept, so the system solved is N by N however many rows there are.
    math_Matrix a(1, N, 1, N, 0.0);
    math_Vector b(1, N, 0.0);
    for (const auto& r : rows)
        for (int i = 0; i < N; ++i) {
            for (int j = 0; j < N; ++j) a(i + 1, j + 1) += r[size_t(i)] * r[size_t(j)];
            b(i + 1) += r[size_t(i)] * r[size_t(N)];
        }
    // A pivot below 1e-30 counts as singular: the rows do not settle all the unknowns, and the
    // caller gets no result.
    math_Gauss gauss(a, 1e-30);
    if (!gauss.IsDone()) return std::nullopt;
    math_Vector x(1, N);
    gauss.Solve(b, x);
    std::array<double, N> out{};
    for (int i = 0; i < N; ++i) {
        out[size_t(i)] = x(i + 1);
        if (!std::isfinite(out[size_t(i)])) return std::nullopt;
    }
    return out;
}

// Needs at least one point, since it divides by the count; the public functions check the count
// before a fitter runs.
gp_XYZ centroidOf(const std::vector<gp_Pnt>& points) {
    gp_XYZ c(0, 0, 0);
    for (const gp_Pnt& p : points) c += p.XYZ();
    return c / double(points.size());
}

gp_XYZ normalSum(const std::vector<gp_Vec>& areaNormals) {
    gp_XYZ s(0, 0, 0);
    for (const gp_Vec& n : areaNormals) s += n.XYZ();
    return s;
}

// A right-handed frame with `axis` as its third direction.
gp_Ax3 frameAlong(const gp_Pnt& origin, const gp_Dir& axis) { return gp_Ax3(origin, axis); }

std::optional<SurfaceFit> fitPlane(const std::vector<gp_Pnt>& points, const std::vector<gp_Vec>& areaNormals,
                                   double tolerance) {
    const gp_XYZ c = centroidOf(points);
    Sym3 s;
    for (const gp_Pnt& p : points) s.add(p.XYZ() - c, 1);
    // The least squares plane passes through the centroid, and its normal is the direction of
    // least scatter about it.
    auto n = smallestAxis(s);
    if (!n) return std::nullopt;
    // The sign of an eigenvector is arbitrary, so the summed facet normals choose the side.
    if (n->XYZ().Dot(normalSum(areaNormals)) < 0) n->Reverse();
    for (const gp_Pnt& p : points)
        if (std::abs((p.XYZ() - c).Dot(n->XYZ())) > tolerance) return std::nullopt;
    return SurfaceFit{FitKind::plane, frameAlong(gp_Pnt(c), *n), 0, 0};
}

// The circle through the points projected along the axis: centre (in the frame's x, y) and radius.
std::optional<std::array<double, 3>> circleAcross(const std::vector<gp_Pnt>& points, const gp_Ax3& frame) {
    std::vector<std::array<double, 4>> rows;
    rows.reserve(points.size());
    const gp_XYZ o = frame.Location().XYZ(), x = frame.XDirection().XYZ(), y = frame.YDirection().XYZ();
    for (const gp_Pnt& p : points) {
        const double u = (p.XYZ() - o).Dot(x), v = (p.XYZ() - o).Dot(y);
        // (u - cx)^2 + (v - cy)^2 = r^2 rearranged to be linear in cx, cy and e = r^2 - cx^2 -
        // cy^2. For centre (1, 0) and radius 2, e is 3, and the point (3, 0) gives 9 = 6 * 1 + 3;
        // r2 below is then 3 + 1 = 4.
        rows.push_back({2 * u, 2 * v, 1, u * u + v * v});
    }
    auto s = leastSquares<3>(rows);
    if (!s) return std::nullopt;
    const double r2 = (*s)[2] + (*s)[0] * (*s)[0] + (*s)[1] * (*s)[1];
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(r2 > 0)) return std::nullopt;
    return std::array<double, 3>{(*s)[0], (*s)[1], std::sqrt(r2)};
}

std::optional<SurfaceFit> fitCylinder(const std::vector<gp_Pnt>& points, const std::vector<gp_Vec>& areaNormals,
                                      double tolerance) {
    // Every normal of a cylinder is square to its axis.
    Sym3 s;
    // Unit normals weighted by area, so a crowd of slivers counts no more than the surface it
    // covers. Zero normals are skipped because they have no direction to divide out.
    for (const gp_Vec& n : areaNormals)
        if (n.Magnitude() > 0) s.add(n.XYZ() / n.Magnitude(), n.Magnitude());
    const auto axis = smallestAxis(s);
    if (!axis) return std::nullopt;
    const gp_Ax3 frame = frameAlong(gp_Pnt(centroidOf(points)), *axis);
    const auto circle = circleAcross(points, frame);
    if (!circle) return std::nullopt;
    const auto [cx, cy, r] = *circle;
    // The circle's centre is in frame coordinates; carried back to space it lies on the axis,
    // level with the centroid.
    const gp_Pnt centre(frame.Location().XYZ() + cx * frame.XDirection().XYZ() + cy * frame.YDirection().XYZ());
    const gp_XYZ a = axis->XYZ();
    for (const gp_Pnt& p : points) {
        const gp_XYZ d = p.XYZ() - centre.XYZ();
        const double rho = (d - d.Dot(a) * a).Modulus();
        if (std::abs(rho - r) > tolerance) return std::nullopt;
    }
    return SurfaceFit{FitKind::cylinder, frameAlong(centre, *axis), r, 0};
}

std::optional<SurfaceFit> fitCone(const std::vector<gp_Pnt>& points, const std::vector<gp_Vec>& areaNormals,
                                  double tolerance) {
    // The normals of a cone all make one angle with its axis: their tips lie in a plane.
    gp_XYZ mean(0, 0, 0);
    double weight = 0;
    for (const gp_Vec& n : areaNormals)
        if (n.Magnitude() > 0) {
            // A normal's length is its own weight, so the plain sum divided by the total length is
            // the weighted mean of the unit normals.
            mean += n.XYZ();
            weight += n.Magnitude();
        }
    if (!(weight > 0)) return std::nullopt;
    mean /= weight;
    Sym3 s;
    for (const gp_Vec& n : areaNormals)
        if (n.Magnitude() > 0) s.add(n.XYZ() / n.Magnitude() - mean, n.Magnitude());
    const auto axis = smallestAxis(s);
    if (!axis) return std::nullopt;
    const gp_Ax3 frame = frameAlong(gp_Pnt(centroidOf(points)), *axis);
    const gp_XYZ o = frame.Location().XYZ(), x = frame.XDirection().XYZ(), y = frame.YDirection().XYZ(),
                 z = axis->XYZ();
    // The normals make the angle pi/2 - a with the axis; a ring of corners or two
    // would leave the opening undetermined by the corners alone.
    const double along = std::abs(mean.Dot(z));
    // Near zero the normals are square to the axis and there is no opening to start from; at 1 the
    // square root below would be zero. A value of 0.6 gives the slope 0.6 / 0.8 = 0.75.
    if (!(along > 1e-6) || along >= 1) return std::nullopt;
    const double slope = along / std::sqrt(1 - along * along);  // tan a, near: facets are chords
    // Which way it widens is tried both ways. For a slope k the centre solves
    // x^2 + y^2 - k^2 h^2 = 2 cx x + 2 cy y + 2 k m h + E; the radii about that
    // centre then give the slope again, exact for rings of corners.
    for (double start : {slope, -slope}) {
        double k = start, m = 0, cx = 0, cy = 0;
        bool solved = true;
        // Each round solves the centre with k held fixed, then refits k and m from the radii about
        // that centre, and the next round starts from the better k.
        for (int round = 0; round < 4 && solved; ++round) {
            std::vector<std::array<double, 5>> rows;
            rows.reserve(points.size());
            for (const gp_Pnt& p : points) {
                const gp_XYZ d = p.XYZ() - o;
                const double u = d.Dot(x), v = d.Dot(y), h = d.Dot(z);
                rows.push_back({2 * u, 2 * v, 2 * k * h, 1, u * u + v * v - k * k * h * h});
            }
            const auto sol = leastSquares<4>(rows);
            if (!sol) {
                solved = false;
                break;
            }
            cx = (*sol)[0];
            cy = (*sol)[1];
            std::vector<std::array<double, 3>> line;
            line.reserve(points.size());
            for (const gp_Pnt& p : points) {
                const gp_XYZ d = p.XYZ() - (o + cx * x + cy * y);
                const double h = d.Dot(z);
                line.push_back({h, 1, (d - h * z).Modulus()});
            }
            const auto fitLine = leastSquares<2>(line);
            // A slope that is zero or has changed sign has left the side this start stands for;
            // the other start covers that side.
            if (!fitLine || (*fitLine)[0] * start <= 0) {
                solved = false;
                break;
            }
            k = (*fitLine)[0];
            m = (*fitLine)[1];
        }
        if (!solved || !(m > tolerance)) continue;  // m: the radius at the centroid's height
        const double cosine = 1 / std::sqrt(1 + k * k);
        const gp_XYZ centre = o + cx * x + cy * y;
        bool fits = true;
        for (const gp_Pnt& p : points) {
            const gp_XYZ d = p.XYZ() - centre;
            const double h = d.Dot(z), rho = (d - h * z).Modulus();
            // The cone's radius at height h must stay positive, which keeps points at or past the
            // apex out. The cosine turns a radial gap into the distance square to the surface:
            // with k = 0.75 it is 0.8, so a gap of 0.01 counts as 0.008.
            if (k * h + m <= 0 || std::abs(rho - (k * h + m)) * cosine > tolerance) {
                fits = false;
                break;
            }
        }
        if (!fits) continue;
        gp_Dir widening = *axis;
        // Reversing the axis flips the sign of both h and k, so the radii k * h + m are unchanged
        // and m still holds at the same centre.
        if (k < 0) widening.Reverse();
        return SurfaceFit{FitKind::cone, frameAlong(gp_Pnt(centre), widening), m, std::atan(std::abs(k))};
    }
    return std::nullopt;
}

std::optional<SurfaceFit> fitSphere(const std::vector<gp_Pnt>& points, double tolerance) {
    const gp_XYZ o = centroidOf(points);
    std::vector<std::array<double, 5>> rows;
    rows.reserve(points.size());
    for (const gp_Pnt& p : points) {
        const gp_XYZ d = p.XYZ() - o;
        // The circle's equation with one more coordinate: |d|^2 = 2 c . d + (r^2 - |c|^2), with c
        // relative to the centroid.
        rows.push_back({2 * d.X(), 2 * d.Y(), 2 * d.Z(), 1, d.SquareModulus()});
    }
    auto sol = leastSquares<4>(rows);
    if (!sol) return std::nullopt;
    const gp_XYZ c(o + gp_XYZ((*sol)[0], (*sol)[1], (*sol)[2]));
    const double r2 = (*sol)[3] + gp_XYZ((*sol)[0], (*sol)[1], (*sol)[2]).SquareModulus();
    if (!(r2 > 0)) return std::nullopt;
    const double r = std::sqrt(r2);
    for (const gp_Pnt& p : points)
        if (std::abs((p.XYZ() - c).Modulus() - r) > tolerance) return std::nullopt;
    return SurfaceFit{FitKind::sphere, gp_Ax3(gp_Pnt(c), gp_Dir(0, 0, 1)), r, 0};
}

}  // namespace

// The initialisers read the argument, which hides the member of the same name. A semiAngle of 0
// gives slope 0 and cosine 1.
SurfaceDistance::SurfaceDistance(const SurfaceFit& fit)
    : fit(fit), slope(std::tan(fit.semiAngle)), cosine(std::cos(fit.semiAngle)) {}

double SurfaceDistance::operator()(const gp_Pnt& p) const {
    const gp_XYZ d = p.XYZ() - fit.frame.Location().XYZ(), z = fit.frame.Direction().XYZ();
    const double h = d.Dot(z);
    if (fit.kind == FitKind::plane) return std::abs(h);
    if (fit.kind == FitKind::sphere) return std::abs(d.Modulus() - fit.radius);
    const double rho = (d - h * z).Modulus();
    if (fit.kind == FitKind::cylinder) return std::abs(rho - fit.radius);
    // What remains is the cone. Its frame points the way it widens, so the radius grows with h by
    // the slope.
    return std::abs(rho - (fit.radius + h * slope)) * cosine;
}

// Three to five points can only yield a plane; the curved kinds are tried from six points on.
std::optional<SurfaceFit> fitSurface(const std::vector<gp_Pnt>& points, const std::vector<gp_Vec>& areaNormals,
                                     double tolerance) {
    if (points.size() < 3) return std::nullopt;
    if (auto plane = fitPlane(points, areaNormals, tolerance)) return plane;
    if (points.size() < 6) return std::nullopt;
    if (auto cylinder = fitCylinder(points, areaNormals, tolerance)) return cylinder;
    if (auto cone = fitCone(points, areaNormals, tolerance)) return cone;
    return fitSphere(points, tolerance);
}

std::optional<SurfaceFit> fitSurfaceIfCylinder(const std::vector<gp_Pnt>& points, const std::vector<gp_Vec>& areaNormals,
                                                double tolerance) {
    // The plane is tried first here as well, because a region flat within the tolerance might also
    // pass as a cylinder, and fitSurface would call it a plane.
    if (points.size() < 6 || fitPlane(points, areaNormals, tolerance)) return std::nullopt;
    return fitCylinder(points, areaNormals, tolerance);
}

}  // namespace mk
