// Orphan curves: look-up, publication and the parameter mapping between the
// interface (metres for lines, radians and knots otherwise) and OCCT.
#include "kernel/curvegeom.h"

#include "kernel/attached.h"
#include "kernel/bodytopology.h"
#include "kernel/conversions.h"
#include "kernel/edit.h"
#include "kernel/units.h"

#include <GeomConvert.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>

#include <cmath>

namespace mk {

// Turns curve tags into views that carry the geometry with its parameter mapping, and puts new or
// changed curves back as records through an Edit. A view's interval is stated in interface
// parameters, so callers go through inside() before they evaluate and outside() when they report.
// Views from requireCurve hold the record that replaceCurve needs, whereas a view of an edge's
// curve from readCurve has none and serves for reading only.
void CurveView::interval(double& low, double& high) const {
    if (curve->IsPeriodic() && !curve->IsKind(STANDARD_TYPE(Geom_BSplineCurve))) {
        // Closed conics: one turn starting at the API parameter 0.
        low = 0;
        high = curve->Period() / scale;
        return;
    }
    // Periodic B-splines come here too, since their period starts at the first knot and not
    // necessarily at 0. One infinite end is enough to replace both ends below.
    double u0 = curve->FirstParameter(), u1 = curve->LastParameter();
    if (Precision::IsInfinite(u0) || Precision::IsInfinite(u1)) {
        // Unbounded lines: a finite stretch of a million metres each way.
        low = -1e6;
        high = 1e6;
        return;
    }
    low = outside(u0);
    high = outside(u1);
}

CurveView requireCurve(int tag, const char* argument, int number) {
    auto r = Session::get().resolve(tag);
    const Resolved& found = requireKind(r, Kind::curve, argument, number, tag);
    // A tag can resolve to something held inside another top record; only a tag that is itself the
    // top record, with a curve in it, is an orphan curve.
    if (found.top->tag != tag || found.top->curve.IsNull()) fail(pkx::err::wrong_class, argument, number, tag);
    CurveView view;
    view.record = found.top;
    view.curve = found.top->curve;
    view.shift = found.top->curveShift;
    // A line's parameter is a length: metres outside, millimetres inside.
    if (view.curve->IsKind(STANDARD_TYPE(Geom_Line))) view.scale = units::kScale;
    return view;
}

CurveView readCurve(int tag, const char* argument, int number) {
    auto r = Session::get().resolve(tag);
    const Resolved& found = requireKind(r, Kind::curve, argument, number, tag);
    // Orphans take the full path so that their record and shift are kept; other curves keep shift
    // 0.
    if (found.top->tag == tag) return requireCurve(tag, argument, number);
    CurveView view;
    view.curve = curveGeometry(tag, argument, number);
    if (view.curve->IsKind(STANDARD_TYPE(Geom_Line))) view.scale = units::kScale;
    return view;
}

Handle(Geom_BSplineCurve) requireBCurve(const CurveView& view, const char* argument, int number, int tag) {
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(view.curve);
    if (b.IsNull()) fail(pkx::err::wrong_class, argument, number, tag);
    return b;
}

std::shared_ptr<Record> newCurveRecord(const Handle(Geom_Curve)& curve, double shift) {
    auto record = std::make_shared<Record>();
    record->kind = Kind::curve;
    record->curve = curve;
    record->curveShift = shift;
    record->tag = Session::get().newTag(Kind::curve, 0);
    return record;
}

int publishCurve(const Handle(Geom_Curve)& curve, double shift) {
    auto record = newCurveRecord(curve, shift);
    Edit edit;
    edit.put(record);
    edit.commit();
    return record->tag;
}

void replaceCurve(const CurveView& view, const Handle(Geom_Curve)& curve) {
    // Copying the old record carries over its tag and curveShift, so the entity stays the same and
    // only its geometry changes. The view must have a record.
    auto record = std::make_shared<Record>(*view.record);
    record->curve = curve;
    Edit edit;
    edit.put(record);
    edit.commit();
}

Handle(Geom_BSplineCurve) bsplineOver(const Handle(Geom_Curve)& curve, double u0, double u1) {
    if (auto b = Handle(Geom_BSplineCurve)::DownCast(curve)) {
        // Segment cuts the curve in place, so it works on a copy and leaves the curve of the
        // record alone.
        Handle(Geom_BSplineCurve) piece = Handle(Geom_BSplineCurve)::DownCast(b->Copy());
        double first = piece->FirstParameter(), last = piece->LastParameter();
        // Only open curves are clamped to their knot range; on a periodic one the interval may run
        // across the seam, as from 0.75 to 1.25 of a period.
        if (!piece->IsPeriodic()) {
            u0 = std::max(u0, first);
            u1 = std::min(u1, last);
            if (u0 == first && u1 == last) return piece;
        }
        piece->Segment(u0, u1);
        return piece;
    }
    Handle(Geom_TrimmedCurve) trimmed = new Geom_TrimmedCurve(curve, u0, u1);
    return GeomConvert::CurveToBSplineCurve(trimmed);
}

void vectorOut(const gp_Vec& v, double factor, double out[3]) {
    out[0] = v.X() * factor;
    out[1] = v.Y() * factor;
    out[2] = v.Z() * factor;
}

}  // namespace mk
