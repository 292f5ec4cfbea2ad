// Orphan circles and the curve questions display output needs: the interval,
// the parameter of a point and points along a curve within chord limits.
#include "kernel/attached.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/edit.h"
#include "kernel/units.h"

#include <GCPnts_TangentialDeflection.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace mk;

namespace {

// Creates and reads circles and answers the interval, parameter and polyline questions for orphan
// curves. Lengths are converted between metres and millimetres on the way in and out, and curve
// parameters are multiplied or divided by parameterScale. Each entry point runs inside fenced,
// checks its arguments with fail, and then works on the OCCT curve found through its tag.
// Polylines are sampled within angle and chord limits, refined to the longest chord allowed, and
// handed over as flat coordinate triples.
constexpr double kOnCurve = 1e-7;          // metres: a point this close is on the curve
constexpr double kLineHalfLength = 1e6;    // metres: the interval of an unbounded line
constexpr double kDefaultChord = 1e-4;     // metres
constexpr double kDefaultAngle = M_PI / 30;

bool finite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

gp_Pnt pointIn(const double p[3]) {
    return gp_Pnt(units::lengthIn(p[0]), units::lengthIn(p[1]), units::lengthIn(p[2]));
}

const Handle(Geom_Curve)& orphanCurve(int tag, const char* argument) {
    auto r = Session::get().resolve(tag);
    const Resolved& found = requireKind(r, Kind::curve, argument, 1, tag);
    // The tag must be the top record itself; one that resolves to something inside another record
    // is refused as unsupported.
    if (found.top->tag != tag || found.top->curve.IsNull()) fail(pkx::err::unsupported, argument, 1, tag);
    return found.top->curve;
}


}  // namespace

int PK_CIRCLE_create(const pkx::CircleSf* sf, int* circle) {
    return fenced("PK_CIRCLE_create", [&] {
        if (!sf || !circle) fail(pkx::err::bad_argument, "circle_sf", 1);
        const pkx::BasisSet& b = sf->basis_set;
        if (!finite(b.location, 3) || !finite(b.axis, 3) || !finite(b.ref_direction, 3) || !std::isfinite(sf->radius) ||
            !(sf->radius > 0))
            fail(pkx::err::bad_argument, "circle_sf", 1);
        gp_Vec axis(b.axis[0], b.axis[1], b.axis[2]), ref(b.ref_direction[0], b.ref_direction[1], b.ref_direction[2]);
        // The lengths are tested first because an angle to a zero vector is undefined and OCCT
        // raises on it. Parallel directions would leave no plane direction for the circle's start.
        if (axis.Magnitude() < 1e-12 || ref.Magnitude() < 1e-12 || axis.IsParallel(ref, 1e-9))
            fail(pkx::err::bad_argument, "circle_sf", 1);
        auto record = std::make_shared<Record>();
        record->kind = Kind::curve;
        // The reference need not be square to the axis: gp_Ax2 keeps only its part across the
        // axis, so axis (0,0,1) with reference (1,0,1) starts the circle along (1,0,0).
        record->curve = new Geom_Circle(gp_Ax2(pointIn(b.location), gp_Dir(axis), gp_Dir(ref)), units::lengthIn(sf->radius));
        record->tag = Session::get().newTag(Kind::curve, 0);
        Edit edit;
        edit.put(record);
        edit.commit();
        *circle = record->tag;
    });
}

int PK_CIRCLE_ask(int circle, pkx::CircleSf* sf) {
    return fenced("PK_CIRCLE_ask", [&] {
        if (!sf) fail(pkx::err::bad_argument, "circle_sf", 2);
        // The downcast yields null for other kinds of curve, which then end as wrong_class.
        Handle(Geom_Circle) c = Handle(Geom_Circle)::DownCast(curveGeometry(circle, "circle", 1));
        if (c.IsNull()) fail(pkx::err::wrong_class, "circle", 1, circle);
        const gp_Ax2& pos = c->Position();
        const gp_Pnt& p = pos.Location();
        const double loc[3] = {units::lengthOut(p.X()), units::lengthOut(p.Y()), units::lengthOut(p.Z())};
        const double axis[3] = {pos.Direction().X(), pos.Direction().Y(), pos.Direction().Z()};
        // This is the squared-up direction of the frame, so it can differ from the reference given
        // at creation: (1,0,1) about the z axis reads back as (1,0,0).
        const double ref[3] = {pos.XDirection().X(), pos.XDirection().Y(), pos.XDirection().Z()};
        std::copy(loc, loc + 3, sf->basis_set.location);
        std::copy(axis, axis + 3, sf->basis_set.axis);
        std::copy(ref, ref + 3, sf->basis_set.ref_direction);
        sf->radius = units::lengthOut(c->Radius());
    });
}

int PK_CURVE_ask_interval(int curve, PK_INTERVAL_s* interval) {
    return fenced("PK_CURVE_ask_interval", [&] {
        if (!interval) fail(pkx::err::bad_argument, "interval", 2);
        const Handle(Geom_Curve)& c = orphanCurve(curve, "curve");
        double t0 = c->FirstParameter(), t1 = c->LastParameter();
        const double scale = parameterScale(c);
        // OCCT marks an unbounded end with a huge but finite number, so isfinite alone would let
        // it through; the 1e100 bound catches it. Each end is judged separately, so a bounded end
        // keeps its own value.
        interval->value[0] = std::isfinite(t0) && std::abs(t0) < 1e100 ? t0 / scale : -kLineHalfLength;
        interval->value[1] = std::isfinite(t1) && std::abs(t1) < 1e100 ? t1 / scale : kLineHalfLength;
    });
}

int PK_CURVE_parameterise_vector(int curve, const double position[3], double* t) {
    return fenced("PK_CURVE_parameterise_vector", [&] {
        if (!position || !finite(position, 3)) fail(pkx::err::bad_argument, "position", 2);
        if (!t) fail(pkx::err::bad_argument, "t", 3);
        const Handle(Geom_Curve)& c = orphanCurve(curve, "curve");
        GeomAPI_ProjectPointOnCurve projection(pointIn(position), c);
        // The count is tested first because LowerDistance raises when the projection found no
        // point.
        if (projection.NbPoints() == 0 || projection.LowerDistance() > units::lengthIn(kOnCurve))
            fail(67, "position", 2);
        double value = projection.LowerDistanceParameter();
        if (c->IsPeriodic()) {
            const double first = c->FirstParameter(), period = c->Period();
            // The inner fmod keeps the sign of its operand, so a period is added and the remainder
            // taken again. With first 0 and period 6.283, a value of -1 gives -1, then 5.283,
            // which the outer fmod leaves as it is.
            value = first + std::fmod(std::fmod(value - first, period) + period, period);
            // A point at the seam reads as the start, never as first + period.
            if (value - first > period - 1e-12) value = first;
        }
        *t = value / parameterScale(c);
    });
}

int PK_CURVE_output_vectors(int curve, PK_INTERVAL_s interval, double chord_tol, double chord_angle, double max_chord,
                            int, int* n, double** points) {
    return fenced("PK_CURVE_output_vectors", [&] {
        if (!n || !points) fail(pkx::err::bad_argument, "points", 7);
        if (!finite(interval.value, 2) || interval.value[1] < interval.value[0])
            fail(pkx::err::bad_argument, "interval", 2);
        const Handle(Geom_Curve)& c = orphanCurve(curve, "curve");
        const double scale = parameterScale(c);
        // A zero, negative or non-finite tolerance means the default, so the sampler gets a
        // positive deflection.
        const double deflection =
            units::lengthIn(std::isfinite(chord_tol) && chord_tol > 0 ? chord_tol : kDefaultChord);
        const double angle = std::isfinite(chord_angle) && chord_angle > 0 ? chord_angle : kDefaultAngle;
        // Zero stands for no limit on the chord length and switches off the splitting below.
        const double longest = std::isfinite(max_chord) && max_chord > 0 ? units::lengthIn(max_chord) : 0.0;
        GeomAdaptor_Curve adaptor(c);
        const double t0 = interval.value[0] * scale, t1 = interval.value[1] * scale;
        std::vector<double> params;
        // An interval of no length is not sampled; the fallback then yields the same point twice,
        // so the result still has two points.
        if (t1 - t0 > 0) {
            GCPnts_TangentialDeflection sampler(adaptor, t0, t1, angle, deflection, 2);
            for (int i = 1; i <= sampler.NbPoints(); ++i) params.push_back(sampler.Parameter(i));
        }
        if (params.empty()) params = {t0, t1};
        // The outer parameters are set to the exact ends asked for, whatever rounding the sampler
        // left in them.
        params.front() = t0;
        params.back() = t1;
        std::vector<double> out;
        out.reserve(params.size() * 3);
        auto put = [&](double t) {
            gp_Pnt p = c->Value(t);
            out.insert(out.end(), {units::lengthOut(p.X()), units::lengthOut(p.Y()), units::lengthOut(p.Z())});
        };
        put(params.front());
        for (size_t i = 1; i < params.size(); ++i) {
            if (longest > 0) {
                const double chord = c->Value(params[i - 1]).Distance(c->Value(params[i]));
                // A chord of 2.5 with a limit of 1 gives 3 pieces, so two extra points go in at
                // one and two thirds of the parameter step. A chord within the limit gives 1 piece
                // or none and adds nothing.
                const int pieces = int(std::ceil(chord / longest));
                // Chords of a curved span shrink when split evenly in the parameter.
                for (int k = 1; k < pieces; ++k) put(params[i - 1] + (params[i] - params[i - 1]) * k / pieces);
            }
            put(params[i]);
        }
        // Only an interval of a full period is closed this way. The last triple is overwritten
        // with the first, so both ends match bit for bit.
        if (c->IsPeriodic() && std::abs(t1 - t0 - c->Period()) < 1e-12)
            std::copy(out.begin(), out.begin() + 3, out.end() - 3);  // a closed curve closes exactly
        OutArrays arrays;
        double* made = arrays.add(out);
        *n = int(out.size() / 3);
        *points = made;
        arrays.keep();
    });
}
