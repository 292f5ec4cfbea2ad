// 2D NURBS curves from the points of the sketch: through points (the kernel's
// spline), by control points (a clamped or periodic uniform form, without the
// kernel), and by moving the control points of an existing curve.
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/nurbskernel.h"

namespace zp {

using namespace nurbskernel;

namespace {

// Builds curves from sketch points in three ways that share one test for closed input: the first
// and last points coincide within a small distance. Interpolation hands the points to the kernel
// and reads its spline back, while the two control-point builders write vertices and knots
// themselves. In those, a closed polygon drops its repeated last point and wraps its first d
// vertices round to the end, and the knot count has to equal vertices + d + 1.
constexpr double kClosedDistance = 1e-8;

// The size check comes first because front and back need a non-empty span; two coincident points
// already count as closed.
bool isClosed(std::span<const double2> points) {
    return points.size() >= 2 && simd::distance(points.front(), points.back()) < kClosedDistance;
}

// Distinct ascending values and their counts.
void groupKnots(std::vector<double> const& sequence, NurbsStandardForm& form) {
    form.knot.clear();
    form.knotMult.clear();
    for (double k : sequence) {
        // Equality is exact and looks only at the last knot, so the sequence must ascend: 0, 0, 0,
        // 0.5, 1, 1, 1 becomes knots 0, 0.5, 1 with counts 3, 1, 3.
        if (!form.knot.empty() && form.knot.back() == k) ++form.knotMult.back();
        else {
            form.knot.push_back(k);
            form.knotMult.push_back(1);
        }
    }
    form.nKnots = int32_t(form.knot.size());
}

}  // namespace

std::shared_ptr<Nurbs2D> Nurbs2D::makeByInterpolation(std::span<const double2> points) {
    std::vector<double2> kept(points.begin(), points.end());
    if (kept.size() < 2) return nullptr;
    std::vector<double> positions;
    for (double2 p : kept) positions.insert(positions.end(), {p.x, p.y, 0.0});
    auto dropLast = [&positions] { positions.resize(positions.size() - 3); };
    // Only the kernel's positions are shortened, while kept retains every point for later editing.
    // Both drops can apply: A B C A A loses its doubled end here and its closing A below, leaving
    // A B C.
    if (simd::distance(kept[kept.size() - 2], kept.back()) < kClosedDistance) dropLast();
    pkx::SplineOptions options;
    if (isClosed(kept)) {
        options.periodic = true;
        dropLast();
    }
    pkx::SplineResults results;
    if (PK_BCURVE_create_spline_2(int(positions.size() / 3), positions.data(), &options, &results) != 0) {
        report();
        return nullptr;
    }
    std::vector<int> curves(results.curves, results.curves + results.n_curves);
    auto freeResults = ScopeGuard([&results] { PK_BCURVE_spline_r_f(&results); });
    // Every curve the kernel returned is deleted on exit, though only the first is read.
    auto deleteCurves = deleteEntities(curves);
    if (curves.empty()) return nullptr;
    PK_BCURVE_sf_s record;
    if (PK_BCURVE_ask(curves.front(), &record) != 0) {
        report();
        return nullptr;
    }
    auto freeRecord = ScopeGuard([&record] { freeStandardForm(record); });
    return std::make_shared<Nurbs2D>(buildFromParasolidStandardForm(record, std::move(kept)));
}

std::shared_ptr<Nurbs2D> Nurbs2D::makeByControlPoints(std::span<const double2> points) {
    const int n = int(points.size());
    if (n <= 1) return nullptr;
    const int d = n == 2 ? 1 : 2;
    const bool closed = isClosed(points);
    // Three closed points hold at most two distinct ones, too few for a periodic curve of degree
    // 2.
    if (closed && n <= 3) return nullptr;
    std::vector<double2> polygon(points.begin(), points.end());
    if (closed) {
        polygon.pop_back();
        // The closing point must be gone before the wrap: A B C D A becomes A B C D A B.
        for (int i = 0; i < d; ++i) polygon.push_back(polygon[std::size_t(i)]);
    }
    std::vector<double> sequence;
    if (closed) {
        // The polygon has n - 1 + d vertices, so it needs n + 2d knots: five points at degree 2
        // give 6 vertices and 9 knots.
        for (int i = 0; i < n + 2 * d; ++i) sequence.push_back(double(i) / double(n + 2 * d));
    } else {
        sequence.assign(std::size_t(d + 1), 0.0);
        // Interior knots are evenly spaced between clamped ends: five points at degree 2 give 1/3
        // and 2/3, 8 knots in all.
        for (int i = 1; i <= n - d - 1; ++i) sequence.push_back(double(i) / double(n - d));
        sequence.insert(sequence.end(), std::size_t(d + 1), 1.0);
    }
    NurbsStandardForm form;
    form.degree = d;
    form.vertexDim = 3;
    for (double2 p : polygon) form.vertex.insert(form.vertex.end(), {p.x, p.y, 0.0});
    groupKnots(sequence, form);
    form.form = 1;
    form.isPeriodic = form.isClosed = closed;
    return std::make_shared<Nurbs2D>(std::move(form));
}

std::shared_ptr<Nurbs2D> Nurbs2D::makeByReplacingControlPointsFromSketch(std::span<const double2> points) const {
    NurbsStandardForm form = standardForm;
    const int k = form.vertexDim;
    const int d = form.degree;
    const int n = int(points.size());
    if (k <= 1 || d < 0) return nullptr;
    const bool closedNow = isClosed(points);
    // Knots are rebuilt only when the sketch has opened or closed the curve; otherwise the
    // existing knots and weights stay.
    if (closedNow != form.isClosed) {
        std::vector<double> sequence;
        if (closedNow) {
            const int c = n + 2 * d;
            for (int i = 0; i < c; ++i) sequence.push_back(double(i) / double(c));
            // The added vertices are placeholders that the wrap at the end overwrites: an open
            // curve of 5 vertices at degree 2 grows to 6, matching 4 distinct points plus 2
            // wrapped ones.
            form.vertex.insert(form.vertex.end(), std::size_t(std::max(d - 1, 0) * k), 0.0);
        } else {
            // Clamped knots need at least d + 1 points.
            if (n - d <= 0) return nullptr;
            sequence.assign(std::size_t(d + 1), 0.0);
            for (int i = 1; i < n - d; ++i) sequence.push_back(double(i) / double(n - d));
            sequence.insert(sequence.end(), std::size_t(d + 1), 1.0);
            const std::size_t removed = std::size_t(std::max(d - 1, 0) * k);
            if (removed > form.vertex.size()) return nullptr;
            form.vertex.resize(form.vertex.size() - removed);
        }
        groupKnots(sequence, form);
        form.isPeriodic = form.isClosed = closedNow;
    }
    const int m = closedNow ? n - 1 : n;
    // This count check keeps the writes below inside the vertex array; a list with points added or
    // removed gives null.
    if (m < 0 || form.vertexCount() != m + (form.isPeriodic ? d : 0) || form.vertex.size() % std::size_t(k) != 0)
        return nullptr;
    auto vertexAt = [&](int i) { return form.vertex.begin() + std::ptrdiff_t(i) * k; };
    for (int i = 0; i < m; ++i) {
        auto v = vertexAt(i);
        const double w = form.isRational ? v[k - 1] : 1.0;
        // Vertices hold weighted coordinates, so the new position is multiplied by the weight the
        // vertex already has.
        v[0] = points[std::size_t(i)].x * w;
        v[1] = points[std::size_t(i)].y * w;
    }
    // The wrapped start of a periodic polygon repeats the first vertices whole, weights included.
    if (form.isPeriodic && d > 0 && m >= d)
        for (int i = 0; i < d; ++i) std::copy(vertexAt(i), vertexAt(i) + k, vertexAt(m + i));
    return std::make_shared<Nurbs2D>(std::move(form));
}

}  // namespace zp
