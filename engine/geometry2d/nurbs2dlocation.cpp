// Where a point lies on a 2D NURBS curve: the curve is split at its
// self-intersections and the point is located on each piece.
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/nurbskernel.h"

#include <algorithm>

namespace zp {

using namespace nurbskernel;

// The tags returned belong to the caller, which deletes them, while `curve` itself stays the
// caller's too. An empty list means that a kernel call failed or the fix did not succeed, since a
// curve without self-intersections still answers with one piece.
std::vector<int> Nurbs2D::curvesFromPotentialSelfIntersectingNurbs(int curve) {
    pkx::FindSelfIntOptions findOptions;
    pkx::SelfInts found;
    if (PK_CURVE_find_self_int(curve, &findOptions, &found) != 0) {
        report();
        return {};
    }
    auto freeFound = ScopeGuard([&found] { PK_CURVE_self_ints_f(&found); });
    // A curve that does not cross itself is handed back as a copy, not as its own tag. Callers
    // delete both the pieces and the curve they passed in, so returning `curve` here would have it
    // deleted twice.
    if (found.n_self_ints == 0) {
        int copy = 0;
        if (PK_ENTITY_copy(curve, &copy) != 0) {
            report();
            return {};
        }
        return {copy};
    }
    pkx::FixSelfIntOptions fixOptions;
    pkx::FixSelfIntResults fixed;
    if (PK_CURVE_fix_self_int(curve, &found, &fixOptions, &fixed) != 0) {
        report();
        return {};
    }
    auto freeFixed = ScopeGuard([&fixed] { PK_CURVE_fix_self_int_r_f(&fixed); });
    std::vector<int> pieces;
    // The tags are copied out first, because freeFixed releases the result record when the
    // function returns.
    for (int i = 0; i < fixed.n_pieces; ++i) pieces.push_back(fixed.pieces[i].curve);
    if (fixed.status == pkx::token::self_int_fixed) return pieces;
    // Pieces of a fix that did not succeed are nobody's: delete them here.
    auto deletePieces = deleteEntities(pieces);
    return {};
}

std::vector<int> Nurbs2D::curvesFromPotentialSelfIntersectingNurbs() const {
    int curve = parasolidCurve();
    auto deleteCurve = deleteEntity(curve);
    if (curve == 0) return {};
    return curvesFromPotentialSelfIntersectingNurbs(curve);
}

// A point off the curve is an ordinary answer here, so not_on_curve gives nothing without a
// report; other codes are reported as well. Callers pass one piece at a time, since a single call
// yields one parameter and a crossing point has several.
std::optional<double> Nurbs2D::parameterOnNonSelfintersectingCurvesAt(int curve, double2 const& p) const {
    const double position[3] = {p.x, p.y, 0};
    double t = 0;
    if (int code = PK_CURVE_parameterise_vector(curve, position, &t); code != 0) {
        if (code != pkx::err::not_on_curve) report();
        return std::nullopt;
    }
    return t;
}

// Each piece is asked for the point in turn, so a point where the curve crosses itself can collect
// more than one parameter. The result is sorted and exact repeats are dropped; values that differ
// by rounding both stay. A list that is returned has at least one entry, which parameterAt relies
// on.
std::optional<std::vector<double>> Nurbs2D::parametersAt(double2 point, double) const {
    std::vector<int> pieces = curvesFromPotentialSelfIntersectingNurbs();
    auto deletePieces = deleteEntities(pieces);
    if (pieces.empty()) return std::nullopt;
    std::vector<double> parameters;
    for (int piece : pieces)
        if (auto t = parameterOnNonSelfintersectingCurvesAt(piece, point)) parameters.push_back(*t);
    if (parameters.empty()) return std::nullopt;
    std::sort(parameters.begin(), parameters.end());
    parameters.erase(std::unique(parameters.begin(), parameters.end()), parameters.end());
    return parameters;
}

// Where the curve passes the point more than once, the smallest parameter is the answer, as the
// list comes sorted.
std::optional<double> Nurbs2D::parameterAt(double2 const& p) const {
    auto parameters = parametersAt(p, 1e-4);
    if (!parameters) return std::nullopt;
    return parameters->front();
}

}  // namespace zp
