// Trimming a 2D NURBS curve by a stretch that lies on it, kernel B-curves over an
// interval, and the point of the curve nearest to a point.
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/nurbskernel.h"

#include <algorithm>

namespace zp {

using namespace nurbskernel;

namespace {

std::vector<double> sortedUnique(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// The parameter of the stretch's start before m: the largest not above m, else
// (the stretch comes over the seam or runs backwards) the largest of all.
double startBefore(std::vector<double> const& a, double m) {
    auto it = std::upper_bound(a.begin(), a.end(), m);
    return it == a.begin() ? a.back() : *std::prev(it);
}

// The parameter of the stretch's end after m: the smallest above m, else the smallest of all.
double endAfter(std::vector<double> const& b, double m) {
    auto it = std::upper_bound(b.begin(), b.end(), m);
    return it == b.end() ? b.front() : *it;
}

}  // namespace

int Nurbs2D::makeCurveFromInterval(int curve, PK_INTERVAL_s interval) {
    pkx::MakeBcurveOptions options;
    int bcurve = 0;
    bool exact = false;
    if (int code = PK_CURVE_make_bcurve_2(curve, interval, &options, &bcurve, &exact); code != 0) {
        if (code != pkx::err::degenerate_interval) report();
        return 0;
    }
    return bcurve;
}

std::vector<std::shared_ptr<Nurbs2D>> Nurbs2D::makeNurbsBySutractingNurbs(Nurbs2D const& other) const {
    std::vector<std::shared_ptr<Nurbs2D>> result;
    int self = parasolidCurve();
    int stretch = other.parasolidCurve();
    auto deleteBoth = ScopeGuard([&self, &stretch] {
        const int tags[] = {self, stretch};
        PK_ENTITY_delete(2, tags);
    });
    pkx::ReparamOptions options;
    if (PK_BCURVE_reparameterise(self, PK_INTERVAL_s{{0, 1}}, &options) != 0 ||
        PK_BCURVE_reparameterise(stretch, PK_INTERVAL_s{{0, 1}}, &options) != 0) {
        report();
        return result;
    }
    PK_INTERVAL_s range{}, stretchRange{};
    if (PK_CURVE_ask_interval(self, &range) != 0 || PK_CURVE_ask_interval(stretch, &stretchRange) != 0) {
        report();
        return result;
    }
    // Start, end and middle of the stretch, on the reparameterised stretch itself so
    // that a stretch with any knots works.
    auto at = [stretch](double t) -> std::optional<double2> {
        double out[1][3];
        if (PK_CURVE_eval(stretch, t, 0, out) != 0) {
            report();
            return std::nullopt;
        }
        return double2{out[0][0], out[0][1]};
    };
    const double lo = stretchRange.value[0], hi = stretchRange.value[1];
    auto start = at(lo), end = at(hi), middle = at(lo + (hi - lo) * 0.5);
    if (!start || !end || !middle) return result;

    std::vector<int> pieces = curvesFromPotentialSelfIntersectingNurbs(self);
    auto deletePieces = deleteEntities(pieces);
    std::vector<double> a, b, c;
    for (int piece : pieces) {
        if (auto t = parameterOnNonSelfintersectingCurvesAt(piece, *start)) a.push_back(*t);
        if (auto t = parameterOnNonSelfintersectingCurvesAt(piece, *end)) b.push_back(*t);
        if (auto t = parameterOnNonSelfintersectingCurvesAt(piece, *middle)) c.push_back(*t);
    }
    a = sortedUnique(a);
    b = sortedUnique(b);
    c = sortedUnique(c);
    if (c.size() != 1 || a.empty() || b.empty()) return result;

    const double m = c.front();
    const double s = startBefore(a, m), e = endAfter(b, m);
    const double first = std::min(s, e), second = std::max(s, e);
    std::vector<PK_INTERVAL_s> kept;
    if (first <= m && m <= second) {
        kept = {PK_INTERVAL_s{{range.value[0], first}}, PK_INTERVAL_s{{second, range.value[1]}}};
    } else if (standardForm.isClosed || standardForm.isPeriodic) {
        // The stretch runs over the closing point: what is left lies between its ends.
        kept = {PK_INTERVAL_s{{first, second}}};
    } else {
        return result;  // an open curve whose stretch is not where its ends say
    }
    for (PK_INTERVAL_s interval : kept) {
        if (!(interval.value[1] > interval.value[0])) continue;
        int bcurve = makeCurveFromInterval(self, interval);
        auto deleteBCurve = deleteEntity(bcurve);
        if (bcurve == 0) continue;
        if (auto piece = makeFromParasolidBCurve(bcurve)) result.push_back(piece);
    }
    return result;
}

std::optional<double2> Nurbs2D::projectPointOnNurbs(double2 const& p) const {
    int curve = parasolidCurve();
    auto deleteCurve = deleteEntity(curve);
    const double position[3] = {p.x, p.y, 0};
    int point = 0;
    if (PK_POINT_create(position, &point) != 0) {
        report();
        return std::nullopt;
    }
    auto deletePoint = deleteEntity(point);
    pkx::RangeOptions options;
    int n = 0;
    pkx::Range* ranges = nullptr;
    if (PK_GEOM_range_local(curve, point, &options, &n, &ranges) != 0) {
        report();
        return std::nullopt;
    }
    auto freeRanges = ScopeGuard([&ranges] { PK_MEMORY_free(ranges); });
    if (n == 0) return std::nullopt;
    return double2{ranges[0].end[0].vector[0], ranges[0].end[0].vector[1]};
}

}  // namespace zp
