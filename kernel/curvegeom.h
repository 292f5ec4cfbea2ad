// The curve side of the layer: an orphan curve with the mapping between its API
// parameter and OCCT's, and the helpers the curve functions share.
#pragma once

#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/records.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

namespace mk {

// The API parameter t maps to the inside parameter scale * t + shift.
struct CurveView {
    RecordPtr record;
    Handle(Geom_Curve) curve;
    double scale = 1;
    double shift = 0;

    double inside(double t) const { return scale * t + shift; }
    double outside(double u) const { return (u - shift) / scale; }
    bool periodic() const { return curve->IsPeriodic(); }
    // The API interval of the whole curve (one period for periodic ones).
    void interval(double& low, double& high) const;
};

// A live orphan curve; fails with wrong_class for other entities.
CurveView requireCurve(int tag, const char* argument, int number);
// A live curve, orphan or the curve of an edge (then without record), for calls
// that only read it.
CurveView readCurve(int tag, const char* argument, int number);
// The curve as a B-curve, or wrong_class.
Handle(Geom_BSplineCurve) requireBCurve(const CurveView& view, const char* argument, int number, int tag);

// A new orphan curve record with its own tag, not yet in the partition.
std::shared_ptr<Record> newCurveRecord(const Handle(Geom_Curve)& curve, double shift = 0);
// Publishes a new orphan curve and returns its tag.
int publishCurve(const Handle(Geom_Curve)& curve, double shift = 0);
// Replaces an orphan curve's geometry, keeping its tag and tokens.
void replaceCurve(const CurveView& view, const Handle(Geom_Curve)& curve);

// A B-spline equal to the curve over [u0, u1] (inside parameters).
Handle(Geom_BSplineCurve) bsplineOver(const Handle(Geom_Curve)& curve, double u0, double u1);

void vectorOut(const gp_Vec& v, double factor, double out[3]);

// On-curve tolerance of parameterisation, in millimetres (1e-7 m).
inline constexpr double kOnCurveMm = 1e-4;

}  // namespace mk
