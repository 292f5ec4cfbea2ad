// Orphan lines and wire bodies made of pieces of orphan curves.
#include "kernel/attached.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/curvegeom.h"
#include "kernel/edit.h"
#include "kernel/units.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Line.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>
#include <vector>

using namespace mk;

// Builds an unbounded orphan line from a point and a direction. The axis need not be of unit
// length, since gp_Dir normalises it: (0, 0, 2) gives the same line as (0, 0, 1).
int PK_LINE_create(const pkx::LineSf* sf, int* line) {
    return fenced("PK_LINE_create", [&] {
        if (!sf || !line) fail(pkx::err::bad_argument, "line_sf", 1);
        const pkx::BasisSet& b = sf->basis_set;
        // Finiteness is tested first because a NaN axis would slip past the length test below:
        // every comparison with NaN is false.
        if (!allFinite(b.location, 3) || !allFinite(b.axis, 3)) fail(pkx::err::bad_argument, "line_sf", 1);
        const gp_Vec axis(b.axis[0], b.axis[1], b.axis[2]);
        // gp_Dir throws on a vector of zero length, so a vanishing axis is refused here as a bad
        // argument.
        if (axis.Magnitude() < 1e-12) fail(pkx::err::bad_argument, "line_sf", 1);
        *line = publishCurve(new Geom_Line(pointIn(b.location), gp_Dir(axis)));
    });
}

// Turns each curve and its interval into an edge, joins the edges into wires by the nearness of
// their ends, and publishes the result as one body. The outputs that were passed are cleared
// before the other arguments are checked, so a refused call leaves no stale tag or pointer behind.
int PK_CURVE_make_wire_body_2(int n, const int* curves, const PK_INTERVAL_s* intervals,
                              const pkx::WireBodyOptions* options, int* body, int* n_edges, int** edges) {
    return fenced("PK_CURVE_make_wire_body_2", [&] {
        if (!body) fail(pkx::err::bad_argument, "body", 5);
        *body = 0;
        if (n_edges) *n_edges = 0;
        if (edges) *edges = nullptr;
        if (n <= 0 || !curves || !intervals) fail(pkx::err::bad_argument, "curves", 2);
        const pkx::WireBodyOptions o = options ? *options : pkx::WireBodyOptions{};
        // A missing, non-finite or non-positive tolerance falls back to 1e-8 metres, which is 1e-5
        // inside units.
        const double tolerance = units::lengthIn(std::isfinite(o.tolerance) && o.tolerance > 0 ? o.tolerance : 1e-8);
        Handle(TopTools_HSequenceOfShape) edgeList = new TopTools_HSequenceOfShape();
        for (int i = 0; i < n; ++i) {
            CurveView view = readCurve(curves[i], "curves", 2);
            const double t0 = view.inside(intervals[i].value[0]), t1 = view.inside(intervals[i].value[1]);
            // An infinite bound cannot end an edge, and the interval must run upwards: equal or
            // swapped bounds are refused.
            if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0)) fail(pkx::err::bad_argument, "intervals", 3);
            // The edge owns a copy: the orphan curve stays free.
            Handle(Geom_Curve) own = Handle(Geom_Curve)::DownCast(view.curve->Copy());
            // An edge shorter than the tolerance has no extent.
            if (!(GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(own, t0, t1)) >= units::lengthIn(kSmallestSize)))
                fail(pkx::err::bad_argument, "intervals", 3);
            BRepBuilderAPI_MakeEdge maker(own, t0, t1);
            if (!maker.IsDone()) fail(pkx::err::modelling_failure, "curves", 2, curves[i]);
            edgeList->Append(maker.Edge());
        }
        Handle(TopTools_HSequenceOfShape) wires;
        // The false asks for joining by distance, as these edges share no vertices yet. The
        // tolerance never goes below 1e-5 inside units: 1e-9 metres would give 1e-6 and is raised.
        ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edgeList, std::max(tolerance, 1e-5), false, wires);
        if (wires->Length() == 0) fail(pkx::err::modelling_failure, "curves", 2);
        // More than one wire means the curves leave gaps, which is accepted only when the options
        // allow it.
        if (wires->Length() > 1 && !o.allow_disjoint) fail(pkx::err::modelling_failure, "curves", 2);
        TopoDS_Shape shape;
        if (wires->Length() == 1) {
            shape = wires->Value(1);
        } else {
            TopoDS_Compound compound;
            BRep_Builder builder;
            builder.MakeCompound(compound);
            for (int i = 1; i <= wires->Length(); ++i) builder.Add(compound, wires->Value(i));
            shape = compound;
        }
        auto record = makeBody(shape);
        std::vector<int> tags;
        // The edge map counts from 1 and the tag vector from 0, hence the shift.
        for (int i = 1; i <= record->topo->edges.Extent(); ++i) tags.push_back(record->topo->edgeTags[size_t(i - 1)]);
        // The array is filled before the edit, so a failure here comes before the body is put in
        // place.
        OutArrays arrays;
        int* out = arrays.add(tags);
        Edit edit;
        edit.put(record);
        edit.commit();
        *body = record->tag;
        // The edges are handed over only when both outputs are given; with just one of them, it
        // stays at zero or null.
        if (n_edges && edges) {
            *n_edges = int(tags.size());
            *edges = out;
            arrays.keep();
        }
    });
}
