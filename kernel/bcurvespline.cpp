// B-curves through positions: cubic interpolation with chord-length parameters
// scaled onto the options' range, periodic when asked (closed point lists).
#include "kernel/curvegeom.h"
#include "kernel/edit.h"
#include "kernel/units.h"

#include <GeomAPI_Interpolate.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>

#include <cmath>
#include <vector>

using namespace mk;

// Turns the points into millimetres, gives each a parameter in proportion to the chord length
// travelled, and lets OCCT interpolate. The resulting curve is published as one new record whose
// tag is returned in an array.
int PK_BCURVE_create_spline_2(int n_positions, const double* positions, const pkx::SplineOptions* options,
                              pkx::SplineResults* results) {
    return fenced("PK_BCURVE_create_spline_2", [&] {
        // The results are checked and reset before the other arguments, so a later refusal leaves
        // them empty.
        if (!results) fail(pkx::err::bad_argument, "results", 4);
        *results = pkx::SplineResults{};
        pkx::SplineOptions defaults;
        const pkx::SplineOptions& o = options ? *options : defaults;
        if (n_positions < 2 || !positions) fail(pkx::err::bad_argument, "n_positions", 1);
        if (!allFinite(positions, 3 * n_positions)) fail(pkx::err::bad_argument, "positions", 2);
        if (!std::isfinite(o.param_low) || !std::isfinite(o.param_high) || !(o.param_high > o.param_low))
            fail(pkx::err::bad_option, "options", 3);
        const int n = n_positions;
        Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, n);
        for (int i = 0; i < n; ++i) points->SetValue(i + 1, pointIn(positions + 3 * i));
        // Chord lengths, the closing chord included for a periodic curve.
        const int count = o.periodic ? n + 1 : n;
        std::vector<double> along(std::size_t(count), 0.0);
        // The index wraps for the closing chord: with 4 periodic points, step 4 measures from
        // point 4 back to point 1.
        for (int i = 1; i < count; ++i) {
            double chord = points->Value(i).Distance(points->Value(i % n + 1));
            // Parameters must strictly ascend, so neighbouring points may not coincide. A periodic
            // list must therefore not repeat its first point at the end.
            if (!(chord > kOnCurveMm)) fail(pkx::err::bad_argument, "positions", 2);
            along[std::size_t(i)] = along[std::size_t(i - 1)] + chord;
        }
        // Chords of 3 and 1 on the range 0 to 1 give the parameters 0, 0.75 and 1. A periodic
        // curve has one parameter more than points, for the return to the start.
        Handle(TColStd_HArray1OfReal) params = new TColStd_HArray1OfReal(1, count);
        for (int i = 0; i < count; ++i)
            params->SetValue(i + 1, o.param_low + (o.param_high - o.param_low) * along[std::size_t(i)] / along.back());
        GeomAPI_Interpolate interpolate(points, params, o.periodic, 1e-9);
        interpolate.Perform();
        if (!interpolate.IsDone()) fail(pkx::err::modelling_failure, "positions", 2);
        // The result array first: once the curve is published nothing may fail.
        auto record = newCurveRecord(interpolate.Curve());
        OutArrays arrays;
        int* curves = arrays.add(std::vector<int>{record->tag});
        Edit edit;
        edit.put(record);
        edit.commit();
        arrays.keep();
        results->curves = curves;
        results->n_curves = 1;
        results->status = 0;
    });
}

int PK_BCURVE_spline_r_f(pkx::SplineResults* results) {
    return fenced(
        "PK_BCURVE_spline_r_f",
        [&] {
            // Null results are accepted and nothing happens. Otherwise the struct is reset after
            // the release, so it no longer points at the array.
            if (!results) return;
            Session::get().release(results->curves);
            *results = pkx::SplineResults{};
        },
        Needs::nothing);
}
