// The questions every curve answers: interval, evaluation, parameter of a
// position, polylines, B-curves over an interval, reversal, the nearest point
// to a point, transforms; and ellipses, whose first radius may be the smaller.
#include "kernel/curvegeom.h"
#include "kernel/edit.h"
#include "kernel/units.h"

#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <Geom_Ellipse.hxx>
#include <gp_Ax2.hxx>
#include <gp_Elips.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace mk;

namespace {

// Answers the interface's questions about curves and publishes curves made from them. An entry
// point checks its arguments, gets a CurveView from the tag, turns API parameters into inside ones
// for OCCT, and converts the result back to metres. Calls that only read accept edge curves
// through readCurve; range, reversal and transform insist on an orphan. New or changed curves
// reach the partition by way of an Edit, and returned arrays are built in OutArrays and kept as
// the last step.
constexpr double kDefaultChord = 1e-4;  // metres
constexpr double kDefaultAngle = std::numbers::pi / 30;

// A parameter interval in API units, checked against a non-periodic curve's range.
struct Interval {
    double low, high;
};

// Open curves must hold the interval up to a small slack, and the result is clamped so later
// evaluation stays in range. On a periodic curve the interval may start anywhere but may not
// exceed one period: 5 to 8 radians is accepted on a circle, 0 to 7 is not.
Interval checkedInterval(const CurveView& view, PK_INTERVAL_s interval, const char* argument, int number) {
    double low = interval.value[0], high = interval.value[1];
    if (!std::isfinite(low) || !std::isfinite(high) || low > high) fail(pkx::err::bad_argument, argument, number);
    double first = 0, last = 0;
    view.interval(first, last);
    if (!view.periodic()) {
        // The slack grows with the length of the curve but is at least 1e-9, so rounding in a
        // caller's end value is forgiven.
        double slack = 1e-9 * std::max(1.0, last - first);
        if (low < first - slack || high > last + slack) fail(pkx::err::bad_argument, argument, number);
        low = std::clamp(low, first, last);
        high = std::clamp(high, first, last);
    } else if (high - low > (last - first) * (1 + 1e-12)) {
        fail(pkx::err::bad_argument, argument, number);
    }
    return {low, high};
}

bool isZeroLength(double low, double high) {
    // The limit is relative for large parameters: at 1000 a gap of 1e-10 is under the limit of
    // 1e-9 and counts as zero, while near 0 the limit is 1e-12. Written as a negation, the test is
    // also true for a reversed interval or a NaN.
    return !(high - low > 1e-12 * std::max({1.0, std::abs(low), std::abs(high)}));
}

struct Nearest {
    double u = 0;         // inside parameter
    double distance = 0;  // millimetres
    gp_Pnt point;
};

// The nearest point of the curve to p. Curve ends within the on-curve tolerance win,
// so a point at a seam or at a shared end always gets the same end parameter.
Nearest nearestPoint(const CurveView& view, const gp_Pnt& p) {
    const Handle(Geom_Curve)& c = view.curve;
    double low = 0, high = 0;
    view.interval(low, high);
    double u0 = view.inside(low), u1 = view.inside(high);
    gp_Pnt start = c->Value(u0), end = c->Value(u1);
    // The start is tried before the end, so on a closed curve a point at the seam gets the start
    // parameter.
    if (start.Distance(p) <= kOnCurveMm) return {u0, start.Distance(p), start};
    if (end.Distance(p) <= kOnCurveMm) return {u1, end.Distance(p), end};
    // The projector finds only feet of perpendiculars, and a point beyond the end of a segment has
    // none. The nearer end is therefore the candidate to beat, and there is an answer even with no
    // projection.
    Nearest best{u0, start.Distance(p), start};
    if (end.Distance(p) < best.distance) best = {u1, end.Distance(p), end};
    GeomAPI_ProjectPointOnCurve projector(p, c, u0, u1);
    if (projector.NbPoints() > 0 && projector.LowerDistance() < best.distance)
        best = {projector.LowerDistanceParameter(), projector.LowerDistance(), projector.NearestPoint()};
    return best;
}

// The API parameter of an inside one, brought into the interval of a periodic curve.
double apiParameter(const CurveView& view, double u) {
    // The range is half open for periodic curves: on a circle an end parameter of one full turn
    // comes back as 0, and -1 comes back as about 5.283. Open curves are returned as mapped.
    double t = view.outside(u);
    if (view.periodic()) {
        double low = 0, high = 0;
        view.interval(low, high);
        double period = high - low;
        while (t < low) t += period;
        while (t >= high) t -= period;
    }
    return t;
}

const Record& requirePoint(int tag, const char* argument, int number) {
    auto r = Session::get().resolve(tag);
    if (!r) fail(pkx::err::not_a_tag, argument, number, tag);
    // The tag has to be the top record itself, so a point held inside another entity is refused as
    // wrong_class.
    if (r->info.kind != Kind::point || r->top->tag != tag) fail(pkx::err::wrong_class, argument, number, tag);
    return *r->top;
}

}  // namespace

int PKX_PARTITION_ask_n_entities(int partition, int* n) {
    return fenced("PKX_PARTITION_ask_n_entities", [&] {
        if (!n) fail(pkx::err::bad_argument, "n", 2);
        // Only the session's current partition can be counted; another tag is reported as
        // not_a_tag.
        if (partition != Session::get().partition) fail(pkx::err::not_a_tag, "partition", 1, partition);
        *n = int(Session::get().state().entities.size());
    });
}

int PK_ELLIPSE_create(const pkx::EllipseSf* sf, int* ellipse) {
    return fenced("PK_ELLIPSE_create", [&] {
        if (!sf) fail(pkx::err::bad_argument, "ellipse_sf", 1);
        if (!ellipse) fail(pkx::err::bad_argument, "ellipse", 2);
        const pkx::BasisSet& b = sf->basis_set;
        if (!allFinite(b.location, 3) || !allFinite(b.axis, 3) || !allFinite(b.ref_direction, 3))
            fail(pkx::err::bad_argument, "basis_set", 1);
        // Written as negated comparisons against kSmallestSize, so radii under 1e-8 m are refused
        // along with zero and negative ones.
        if (!std::isfinite(sf->R1) || !std::isfinite(sf->R2) || !(sf->R1 >= kSmallestSize) ||
            !(sf->R2 >= kSmallestSize))
            fail(pkx::err::bad_argument, "radius", 1);
        gp_Vec axis(b.axis[0], b.axis[1], b.axis[2]), ref(b.ref_direction[0], b.ref_direction[1], b.ref_direction[2]);
        // Zero lengths are ruled out before the angle is taken, as OCCT cannot measure an angle to
        // a null vector. A reference parallel to the axis would vanish in the projection below.
        if (axis.Magnitude() < 1e-12 || ref.Magnitude() < 1e-12 || axis.IsParallel(ref, 1e-9))
            fail(pkx::err::bad_argument, "basis_set", 1);
        gp_Dir z(axis);
        // Takes the part of the reference across the axis: with z (0,0,1) and reference (1,0,1)
        // the dot product is 1, leaving (1,0,0). The swapped frame below needs this squared-up x
        // for its cross product.
        gp_Dir x(ref.Subtracted(gp_Vec(z).Multiplied(ref.Dot(gp_Vec(z)))));
        double r1 = units::lengthIn(sf->R1), r2 = units::lengthIn(sf->R2);
        double shift = 0;
        gp_Ax2 frame(pointIn(b.location), z, x);
        if (r1 < r2) {
            // OCCT wants the major radius first: put it along the second direction and
            // shift the parameter so that P(t) = C + R1 cos t X + R2 sin t Y still holds.
            frame = gp_Ax2(pointIn(b.location), z, z.Crossed(x));
            // With R1 = 1 and R2 = 2 the frame's first direction is Y and its second is -X, so
            // inside P(u) = C + 2 cos u Y - sin u X. Putting u = t - pi/2 gives C + cos t X + 2
            // sin t Y; at t = 0 that is C + X, as asked.
            std::swap(r1, r2);
            shift = -std::numbers::pi / 2;
        }
        *ellipse = publishCurve(new Geom_Ellipse(frame, r1, r2), shift);
    });
}

int PK_CURVE_ask_interval(int curve, PK_INTERVAL_s* interval) {
    return fenced("PK_CURVE_ask_interval", [&] {
        if (!interval) fail(pkx::err::bad_argument, "interval", 2);
        // Edge curves are accepted as well as orphans, since nothing is changed.
        CurveView view = readCurve(curve, "curve", 1);
        view.interval(interval->value[0], interval->value[1]);
    });
}

int PK_CURVE_eval(int curve, double t, int n_derivs, double (*out)[3]) {
    return fenced("PK_CURVE_eval", [&] {
        if (n_derivs < 0 || n_derivs > 3) fail(pkx::err::bad_argument, "n_derivs", 3);
        if (!out) fail(pkx::err::bad_argument, "out", 4);
        CurveView view = readCurve(curve, "curve", 1);
        if (!std::isfinite(t)) fail(pkx::err::eval_failed, "t", 2);
        // A periodic curve takes any finite parameter. An open one allows a slack of 1e-9, or more
        // on long intervals, and then clamps, so OCCT is not asked to evaluate past the ends.
        if (!view.periodic()) {
            double low = 0, high = 0;
            view.interval(low, high);
            double slack = 1e-9 * std::max(1.0, high - low);
            if (t < low - slack || t > high + slack) fail(pkx::err::eval_failed, "t", 2);
            t = std::clamp(t, low, high);
        }
        double u = view.inside(t);
        gp_Pnt p;
        gp_Vec d[3];
        switch (n_derivs) {
        case 0: view.curve->D0(u, p); break;
        case 1: view.curve->D1(u, p, d[0]); break;
        case 2: view.curve->D2(u, p, d[0], d[1]); break;
        default: view.curve->D3(u, p, d[0], d[1], d[2]); break;
        }
        pointOut(p, out[0]);
        // d^k P / dt^k outside = scale^k / 1000 * d^k P / du^k inside.
        double factor = 1.0 / units::kScale;
        // The factor picks up one more scale per order. For a line, with scale 1000, the first
        // derivative has factor 1 and comes out as the unit direction; for a circle, with scale 1,
        // each order is just divided by 1000. The caller's array needs n_derivs + 1 rows, the
        // point being row 0.
        for (int k = 0; k < n_derivs; ++k) {
            factor *= view.scale;
            vectorOut(d[k], factor, out[k + 1]);
        }
    });
}

int PK_CURVE_parameterise_vector(int curve, const double position[3], double* t) {
    return fenced("PK_CURVE_parameterise_vector", [&] {
        if (!position || !allFinite(position, 3)) fail(pkx::err::bad_argument, "position", 2);
        if (!t) fail(pkx::err::bad_argument, "t", 3);
        CurveView view = readCurve(curve, "curve", 1);
        Nearest nearest = nearestPoint(view, pointIn(position));
        // Both sides are in millimetres. A point farther away than 1e-4 mm has no parameter on the
        // curve, so the call fails instead of returning the nearest one.
        if (nearest.distance > kOnCurveMm) fail(pkx::err::not_on_curve, "position", 2);
        *t = apiParameter(view, nearest.u);
    });
}

int PK_CURVE_output_vectors(int curve, PK_INTERVAL_s interval, double chord_tol, double chord_angle,
                            double max_chord, int, int* n, double** positions) {
    return fenced("PK_CURVE_output_vectors", [&] {
        if (!n || !positions) fail(pkx::err::bad_argument, "positions", 8);
        // Unusable tolerances fall back to the display defaults; no chord limit unless positive.
        if (!std::isfinite(chord_tol) || !(chord_tol > 0)) chord_tol = kDefaultChord;
        if (!std::isfinite(chord_angle) || !(chord_angle > 0)) chord_angle = kDefaultAngle;
        const bool limited = std::isfinite(max_chord) && max_chord > 0;
        CurveView view = readCurve(curve, "curve", 1);
        Interval range = checkedInterval(view, interval, "interval", 2);
        // A polyline needs some extent, so an interval that is empty after clamping is an error
        // here.
        if (isZeroLength(range.low, range.high)) fail(pkx::err::degenerate_interval, "interval", 2);
        double u0 = view.inside(range.low), u1 = view.inside(range.high);
        // Tolerances below what OCCT resolves would only multiply points.
        double deflection = std::max(units::lengthIn(chord_tol), 1e-6);
        // The angle has a floor as well, in radians, so a tiny request cannot drive the point
        // count up without bound.
        double angle = std::max(chord_angle, 1e-3);
        double longest = limited ? units::lengthIn(max_chord) : 0.0;
        // Sampled piece by piece between tangent breaks, so corners stay exact.
        GeomAdaptor_Curve whole(view.curve, u0, u1);
        // NbIntervals counts the smooth pieces, and their limits are one more than that: a curve
        // with a single corner has 2 pieces and 3 break values.
        TColStd_Array1OfReal breaks(1, whole.NbIntervals(GeomAbs_C1) + 1);
        whole.Intervals(breaks, GeomAbs_C1);
        // The sampler's own points are kept with their parameters: evaluating them
        // again costs a tenth of the sampling on B-splines.
        std::vector<double> params{u0};
        // params and points run in parallel, entry for entry, and each change below touches both.
        // The splitting of long chords relies on it.
        std::vector<gp_Pnt> points{view.curve->Value(u0)};
        for (int b = breaks.Lower(); b < breaks.Upper(); ++b) {
            // Pieces are cut to the range asked for, and one that has no length left is skipped.
            double from = std::max(breaks(b), u0), to = std::min(breaks(b + 1), u1);
            if (!(to > from)) continue;
            GeomAdaptor_Curve piece(view.curve, from, to);
            GCPnts_TangentialDeflection sampler(piece, angle, deflection, 2);
            // The sampler's first point is the end of the piece before it, or the start already
            // stored, so sampling resumes at 2 and no corner is doubled.
            for (int i = 2; i <= sampler.NbPoints(); ++i) {
                params.push_back(sampler.Parameter(i));
                points.push_back(sampler.Value(i));
            }
            // Pins the last sample to the break itself, so the next piece starts exactly where
            // this one ended.
            if (params.back() != to) {
                params.back() = to;
                points.back() = view.curve->Value(to);
            }
        }
        // When the pieces yielded no point past the start, the end is added so that the result has
        // at least two points.
        if (params.size() < 2) {
            params.push_back(u1);
            points.push_back(view.curve->Value(u1));
        }
        // The last sample must lie at the end of the range even if the final break differs from it
        // by rounding.
        if (params.back() != u1) {
            params.back() = u1;
            points.back() = view.curve->Value(u1);
        }
        constexpr std::size_t kMaxPoints = 4'000'000;
        std::vector<double> out;
        out.reserve(params.size() * 3);
        auto emitPoint = [&](const gp_Pnt& point) {
            // Checked before each point is added, so a minute chord limit on a long curve ends in
            // an error after four million points and not in exhausted memory.
            if (out.size() / 3 >= kMaxPoints) fail(pkx::err::bad_argument, "chord_tol", 3);
            double p[3];
            pointOut(point, p);
            out.insert(out.end(), p, p + 3);
        };
        auto emit = [&](double u) { emitPoint(view.curve->Value(u)); };
        gp_Pnt previous = points[0];
        // The start is kept for the closing test after the loop. Ends within kOnCurveMm of each
        // other get identical coordinates, whether or not the curve is periodic.
        const gp_Pnt first = previous;
        emitPoint(previous);
        for (std::size_t i = 1; i < params.size(); ++i) {
            const gp_Pnt& current = points[i];
            double chord = previous.Distance(current);
            // A chord of 10 with a limit of 4 gives 3 pieces and two points in between. They are
            // spaced evenly in the parameter and evaluated on the curve, so they lie on it and not
            // on the chord.
            int pieces = limited && chord > longest ? int(std::ceil(chord / longest)) : 1;
            for (int k = 1; k < pieces; ++k) emit(params[i - 1] + (params[i] - params[i - 1]) * k / pieces);
            emitPoint(current);
            previous = current;
        }
        // A whole closed curve closes exactly.
        if (first.Distance(previous) <= kOnCurveMm)
            std::copy(out.begin(), out.begin() + 3, out.end() - 3);
        OutArrays arrays;
        double* made = arrays.add(out);
        *positions = made;
        *n = int(out.size() / 3);
        arrays.keep();
    });
}

int PK_CURVE_make_bcurve_2(int curve, PK_INTERVAL_s interval, const pkx::MakeBcurveOptions*, int* bcurve,
                           bool* exact) {
    return fenced("PK_CURVE_make_bcurve_2", [&] {
        if (!bcurve) fail(pkx::err::bad_argument, "bcurve", 4);
        CurveView view = readCurve(curve, "curve", 1);
        if (!std::isfinite(interval.value[0]) || !std::isfinite(interval.value[1]))
            fail(pkx::err::bad_argument, "interval", 2);
        // Tested before the range check, so an empty interval is reported as degenerate even where
        // it lies off the curve. A reversed one is left for checkedInterval, which reports
        // bad_argument.
        if (isZeroLength(interval.value[0], interval.value[1]) && interval.value[0] <= interval.value[1])
            fail(pkx::err::degenerate_interval, "interval", 2);
        Interval range = checkedInterval(view, interval, "interval", 2);
        // Clamping can empty an interval that passed the first test: on a curve ending at 1, the
        // interval from 1 to 1 + 5e-10 is inside the slack and shrinks to nothing.
        if (isZeroLength(range.low, range.high)) fail(pkx::err::degenerate_interval, "interval", 2);
        // The pieces are cut in inside parameters, as bsplineOver expects, and the source curve is
        // left as it was.
        Handle(Geom_BSplineCurve) made = bsplineOver(view.curve, view.inside(range.low), view.inside(range.high));
        if (made.IsNull()) fail(pkx::err::modelling_failure, "curve", 1, curve);
        *bcurve = publishCurve(made);
        // The flag is optional; a null pointer is simply skipped.
        if (exact) *exact = true;
    });
}

int PK_CURVE_make_curve_reversed(int curve, int* reversed) {
    return fenced("PK_CURVE_make_curve_reversed", [&] {
        if (!reversed) fail(pkx::err::bad_argument, "reversed", 2);
        // An orphan is required because the new record is copied from the view's record, which the
        // curve of an edge does not have.
        CurveView view = requireCurve(curve, "curve", 1);
        Handle(Geom_Curve) made = view.curve->Reversed();
        auto record = std::make_shared<Record>(*view.record);
        record->curve = made;
        record->curveShift = 0;
        // The copy starts with everything the source record holds. Its attributes are dropped and
        // it gets a fresh tag, so the commit adds a second curve and leaves the source in place.
        record->attribs.clear();
        record->tag = Session::get().newTag(Kind::curve, 0);
        Edit edit;
        edit.put(record);
        edit.commit();
        *reversed = record->tag;
    });
}

int PK_GEOM_range_local(int geom, int point, const pkx::RangeOptions*, int* n, pkx::Range** ranges) {
    return fenced("PK_GEOM_range_local", [&] {
        if (!n || !ranges) fail(pkx::err::bad_argument, "ranges", 5);
        CurveView view = requireCurve(geom, "geom", 1);
        const Record& target = requirePoint(point, "point", 2);
        // Unlike parameterisation, there is no limit on the distance here: a point far from the
        // curve still gets its nearest point.
        Nearest nearest = nearestPoint(view, target.point);
        pkx::Range range;
        range.distance = units::lengthOut(nearest.distance);
        pointOut(nearest.point, range.end[0].vector);
        // End 0 lies on the curve and carries a parameter, brought into the base period for
        // periodic curves. End 1 is the point itself and gets only its position and tag.
        range.end[0].parameters[0] = apiParameter(view, nearest.u);
        range.end[0].entity = geom;
        pointOut(target.point, range.end[1].vector);
        range.end[1].entity = point;
        OutArrays arrays;
        *ranges = arrays.add(std::vector<pkx::Range>{range});
        *n = 1;
        arrays.keep();
    });
}

int PK_GEOM_transform_2(int n, const int* geoms, int transf, double, const pkx::GeomTransformOptions*, int* n_out,
                        int** out) {
    return fenced("PK_GEOM_transform_2", [&] {
        if (n < 0 || (n > 0 && !geoms)) fail(pkx::err::bad_argument, "geoms", 2);
        auto r = Session::get().resolve(transf);
        if (!r) fail(pkx::err::not_a_tag, "transf", 3, transf);
        if (r->info.kind != Kind::transf) fail(pkx::err::wrong_class, "transf", 3, transf);
        const gp_Trsf trsf = r->top->trsf;
        // Every curve is checked and moved before anything is published.
        std::vector<std::pair<CurveView, Handle(Geom_Curve)>> moved;
        for (int i = 0; i < n; ++i) {
            CurveView view = requireCurve(geoms[i], "geoms", 2);
            // Transform changes the geometry in place, so it is applied to a copy; the record's
            // own curve stays untouched if a later tag in the list fails. A tag listed twice is
            // moved once, because both copies start from the unmoved curve.
            Handle(Geom_Curve) copy = Handle(Geom_Curve)::DownCast(view.curve->Copy());
            copy->Transform(trsf);
            moved.emplace_back(view, copy);
        }
        // Each curve keeps its tag and is committed by its own Edit, in the order given.
        for (auto& [view, curve] : moved) replaceCurve(view, curve);
        // The curves are moved under their own tags, so there are no new ones to list and the
        // optional outputs are set to empty.
        if (n_out) *n_out = 0;
        if (out) *out = nullptr;
    });
}
