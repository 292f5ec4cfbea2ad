// Self-intersections of planar curves, found on the curve's 2D image in its own
// plane, and the split of a curve into pieces that do not cross themselves.
#include "kernel/curvegeom.h"
#include "kernel/edit.h"
#include "kernel/units.h"

#include <GProp_PEquation.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAPI.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace mk;

namespace {

// Points that pin the curve's plane: the poles of a B-curve, samples otherwise.
TColgp_Array1OfPnt planePoints(const CurveView& view) {
    // A B-curve lies within the convex hull of its poles, so coplanar poles prove the whole curve
    // planar; samples only show it at the points taken.
    if (auto b = Handle(Geom_BSplineCurve)::DownCast(view.curve)) {
        TColgp_Array1OfPnt poles(1, b->NbPoles());
        b->Poles(poles);
        return poles;
    }
    double low = 0, high = 0;
    view.interval(low, high);
    constexpr int kSamples = 64;
    TColgp_Array1OfPnt samples(1, kSamples + 1);
    // Sixty-four steps give 65 points with both ends included: over 0 to 128 they fall at 0, 2, 4
    // and so on to 128. The array counts from 1, hence i + 1.
    for (int i = 0; i <= kSamples; ++i) samples(i + 1) = view.curve->Value(view.inside(low + (high - low) * i / kSamples));
    return samples;
}

std::vector<pkx::SelfInt> selfIntersections(const CurveView& view) {
    GProp_PEquation shape(planePoints(view), 1e-6);
    // A curve that shrinks to a point or a straight line defines no plane to work in and is
    // reported as having no crossings.
    if (shape.IsPoint() || shape.IsLinear()) return {};
    if (!shape.IsPlanar()) fail(pkx::err::unsupported, "curve", 1);
    gp_Pln plane = shape.Plane();
    Handle(Geom2d_Curve) flat = GeomAPI::To2d(view.curve, plane);
    if (flat.IsNull()) fail(pkx::err::modelling_failure, "curve", 1);
    // Given a single curve, this constructor looks for the curve's intersections with itself.
    Geom2dAPI_InterCurveCurve crossing(flat, 1e-6);
    double low = 0, high = 0;
    view.interval(low, high);
    // The slack grows with the interval but has a floor: a length of 100 gives 1e-7, a length of
    // 0.5 gives 1e-9.
    const double eps = 1e-9 * std::max(1.0, high - low);
    const bool closed = view.periodic() || view.curve->Value(view.inside(low)).Distance(
                                                 view.curve->Value(view.inside(high))) <= kOnCurveMm;
    std::vector<pkx::SelfInt> found;
    for (int i = 1; i <= crossing.NbPoints(); ++i) {
        const IntRes2d_IntersectionPoint& point = crossing.Intersector().Point(i);
        // Each crossing has two parameters, one for each pass through the point. They are mapped
        // back to the caller's range and put in ascending order, which the tests below rely on.
        double a = view.outside(point.ParamOnFirst()), b = view.outside(point.ParamOnSecond());
        if (a > b) std::swap(a, b);
        // Equal parameters mean one pass, not two, so there is nothing to separate.
        if (b - a <= eps) continue;
        // The meeting of a closed curve's two ends is no crossing.
        const double endSlack = 1e-6 * (high - low);
        // Over 0 to 10 the slack is 1e-5: the pair 0 and 10 is dropped, while 0 and 4 is a real
        // crossing at the start point and stays.
        if (closed && a - low <= endSlack && high - b <= endSlack) continue;
        pkx::SelfInt s;
        s.parameters[0] = a;
        s.parameters[1] = b;
        // The position comes from the original 3D curve, not from its flat image.
        pointOut(view.curve->Value(view.inside(a)), s.position);
        found.push_back(s);
    }
    return found;
}

}  // namespace

int PK_CURVE_find_self_int(int curve, const pkx::FindSelfIntOptions*, pkx::SelfInts* self_ints) {
    return fenced("PK_CURVE_find_self_int", [&] {
        if (!self_ints) fail(pkx::err::bad_argument, "self_ints", 3);
        *self_ints = pkx::SelfInts{};
        CurveView view = requireCurve(curve, "curve", 1);
        // A non-planar curve fails in here, after the output was cleared, so the caller then sees
        // an empty list.
        std::vector<pkx::SelfInt> found = selfIntersections(view);
        OutArrays arrays;
        self_ints->self_ints = arrays.add(found);
        self_ints->n_self_ints = int(found.size());
        arrays.keep();
    });
}

int PK_CURVE_self_ints_f(pkx::SelfInts* self_ints) {
    return fenced(
        "PK_CURVE_self_ints_f",
        [&] {
            if (!self_ints) return;
            Session::get().release(self_ints->self_ints);
            *self_ints = pkx::SelfInts{};
        },
        Needs::nothing);
}

int PK_CURVE_fix_self_int(int curve, const pkx::SelfInts* self_ints, const pkx::FixSelfIntOptions* options,
                          pkx::FixSelfIntResults* results) {
    return fenced("PK_CURVE_fix_self_int", [&] {
        if (!results) fail(pkx::err::bad_argument, "results", 4);
        *results = pkx::FixSelfIntResults{};
        // A count of zero with a null array is accepted and ends below as not fixed; a positive
        // count needs the array.
        if (!self_ints || self_ints->n_self_ints < 0 || (self_ints->n_self_ints > 0 && !self_ints->self_ints))
            fail(pkx::err::bad_argument, "self_ints", 2);
        CurveView view = requireCurve(curve, "curve", 1);
        double low = 0, high = 0;
        view.interval(low, high);
        pkx::FixSelfIntOptions defaults;
        double tolerance = options ? options->tolerance : defaults.tolerance;
        // The finite test is needed for NaN, which would pass the comparison with zero.
        if (!std::isfinite(tolerance) || tolerance < 0) fail(pkx::err::bad_option, "options", 3);
        // Crossing parameters, ascending; those that lie within the tolerance along the curve merge.
        std::vector<double> cuts;
        for (int i = 0; i < self_ints->n_self_ints; ++i)
            for (double t : self_ints->self_ints[i].parameters) {
                // A parameter may overshoot an end by rounding and is then pulled back: with high
                // at 10, a value of 10.0000000005 becomes 10, while 10.1 is refused.
                if (!std::isfinite(t) || t < low - 1e-9 || t > high + 1e-9) fail(pkx::err::bad_argument, "self_ints", 2);
                cuts.push_back(std::clamp(t, low, high));
            }
        // The merge below compares each cut only with the last one kept, so it needs them in
        // order.
        std::sort(cuts.begin(), cuts.end());
        std::vector<double> distinct;
        for (double t : cuts) {
            // Both tests are needed. The two passes of a crossing share a point in space, so
            // distance alone would merge them: over 0 to 10, cuts at 2 and 7 stay apart because 5
            // is not below 1e-5.
            bool near = !distinct.empty() &&
                        view.curve->Value(view.inside(distinct.back())).Distance(view.curve->Value(view.inside(t))) <=
                            units::lengthIn(tolerance) &&
                        t - distinct.back() < 1e-6 * (high - low);
            if (!near) distinct.push_back(t);
        }
        if (distinct.empty()) {
            results->status = pkx::token::self_int_not_fixed;
            return;
        }
        std::vector<std::pair<double, double>> spans;
        if (view.periodic()) {
            for (std::size_t i = 0; i < distinct.size(); ++i) {
                // A periodic curve has no end to stop at, so the last span runs on across the
                // seam. With a period of 6 from 0, cuts at 1 and 4 give 1 to 4 and 4 to 7; a
                // single cut gives one full turn.
                double next = i + 1 < distinct.size() ? distinct[i + 1] : distinct[0] + (high - low);
                spans.emplace_back(distinct[i], next);
            }
        } else {
            // An open curve gets one span more than it has cuts: 0 to 10 cut at 2 and 7 gives 0 to
            // 2, 2 to 7 and 7 to 10.
            double from = low;
            for (double t : distinct) {
                spans.emplace_back(from, t);
                from = t;
            }
            spans.emplace_back(from, high);
        }
        std::vector<Handle(Geom_Curve)> pieces;
        for (auto [a, b] : spans) {
            // A cut at either end of an open curve leaves a span of no length, which makes no
            // piece.
            if (!(b - a > 1e-12 * std::max(1.0, high - low))) continue;
            pieces.push_back(bsplineOver(view.curve, view.inside(a), view.inside(b)));
        }
        // Records and the result array first, then one publication that cannot fail.
        std::vector<pkx::FixedPiece> made;
        Edit edit;
        for (const auto& piece : pieces) {
            auto record = newCurveRecord(piece);
            made.push_back(pkx::FixedPiece{record->tag, pkx::token::piece_kept});
            // The new curves are gathered in one edit so that they appear together at the commit.
            edit.put(record);
        }
        OutArrays arrays;
        pkx::FixedPiece* list = arrays.add(made);
        edit.commit();
        arrays.keep();
        results->pieces = list;
        results->n_pieces = int(made.size());
        results->status = pkx::token::self_int_fixed;
    });
}

int PK_CURVE_fix_self_int_r_f(pkx::FixSelfIntResults* results) {
    return fenced(
        "PK_CURVE_fix_self_int_r_f",
        [&] {
            if (!results) return;
            Session::get().release(results->pieces);
            *results = pkx::FixSelfIntResults{};
        },
        Needs::nothing);
}
