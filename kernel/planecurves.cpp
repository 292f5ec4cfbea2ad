#include "kernel/planecurves.h"

#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax22d.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>

namespace mk {

namespace {

bool isPlane(Handle(Geom_Surface) surface) {
    if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)) surface = trimmed->BasisSurface();
    return !surface.IsNull() && surface->IsKind(STANDARD_TYPE(Geom_Plane));
}

bool onPlane(const TopoDS_Face& face) {
    TopLoc_Location location;
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
    if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)) surface = trimmed->BasisSurface();
    return !surface.IsNull() && surface->IsKind(STANDARD_TYPE(Geom_Plane));
}

gp_Pnt2d inPlane(const gp_Pnt& p, const gp_Ax3& frame) {
    const gp_Vec v(frame.Location(), p);
    return gp_Pnt2d(v.Dot(gp_Vec(frame.XDirection())), v.Dot(gp_Vec(frame.YDirection())));
}

gp_Dir2d inPlane(const gp_Dir& d, const gp_Ax3& frame) {
    return gp_Dir2d(d.Dot(frame.XDirection()), d.Dot(frame.YDirection()));
}

// The curve on the plane of an edge's line or circle lying in it, parameterised as the
// 3D curve; none for other curves.
Handle(Geom2d_Curve) madeInPlane(const Handle(Geom_Curve)& curve, const gp_Ax3& frame) {
    if (curve->DynamicType() == STANDARD_TYPE(Geom_Line)) {
        const gp_Lin line = Handle(Geom_Line)::DownCast(curve)->Lin();
        return new Geom2d_Line(inPlane(line.Location(), frame), inPlane(line.Direction(), frame));
    }
    if (curve->DynamicType() == STANDARD_TYPE(Geom_Circle)) {
        const gp_Circ circle = Handle(Geom_Circle)::DownCast(curve)->Circ();
        const gp_Ax22d axes(inPlane(circle.Location(), frame), inPlane(circle.XAxis().Direction(), frame),
                            inPlane(circle.YAxis().Direction(), frame));
        return new Geom2d_Circle(axes, circle.Radius());
    }
    return {};
}

// Stores the edge's curve on the plane when it is a line's or a circle's and every
// location is the identity; false to leave the edge to the projection.
bool storeMadeInPlane(const TopoDS_Edge& edge, const Handle(Geom_Plane)& plane, const TopLoc_Location& faceLocation) {
    if (plane.IsNull() || !faceLocation.IsIdentity() || !edge.Location().IsIdentity()) return false;
    auto tedge = Handle(BRep_TEdge)::DownCast(edge.TShape());
    if (tedge.IsNull() || !tedge->SameParameter() || !tedge->SameRange()) return false;
    const BRep_GCurve* curve3d = nullptr;
    for (BRep_ListIteratorOfListOfCurveRepresentation it(tedge->Curves()); it.More(); it.Next()) {
        const Handle(BRep_CurveRepresentation)& rep = it.Value();
        if (rep->IsCurveOnSurface(plane, faceLocation)) return true;  // already there
        if (rep->IsCurve3D()) curve3d = static_cast<const BRep_GCurve*>(rep.get());
    }
    if (!curve3d || !curve3d->Location().IsIdentity() || curve3d->Curve3D().IsNull()) return false;
    Handle(Geom2d_Curve) made = madeInPlane(curve3d->Curve3D(), plane->Position());
    if (made.IsNull()) return false;
    Handle(BRep_CurveOnSurface) onPlane = new BRep_CurveOnSurface(made, plane, faceLocation);
    onPlane->SetRange(curve3d->First(), curve3d->Last());  // and the end points in the plane
    tedge->ChangeCurves().Append(onPlane);
    return true;
}

void storeOnFace(const TopoDS_Face& face, bool madeDirectly = false) {
    if (!onPlane(face)) return;
    TopLoc_Location faceLocation;
    Handle(Geom_Plane) plane;
    if (madeDirectly) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face, faceLocation));
    BRep_Builder builder;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(it.Current());
        if (BRep_Tool::Degenerated(edge)) continue;
        if (madeDirectly && storeMadeInPlane(edge, plane, faceLocation)) continue;
        try {
            Handle(Geom2d_Curve) curve;
            Standard_Boolean missing = Standard_False;
            BRepLib::BuildPCurveForEdgeOnPlane(edge, face, curve, missing);
            // The edge's own tolerance: the projection onto the plane is exact.
            if (missing && !curve.IsNull()) builder.UpdateEdge(edge, curve, face, BRep_Tool::Tolerance(edge));
        } catch (const Standard_Failure&) {
            // Left to be computed when asked, as before.
        }
    }
}

// A curve on a plane that the projection of the edge's 3D curve gives again. Types
// are compared before any cast: the test runs for every curve of every edge.
bool computable(const Handle(BRep_CurveRepresentation)& rep, double first, double last) {
    if (!rep->IsCurveOnSurface() || rep->IsCurveOnClosedSurface()) return false;
    const Handle(Geom_Surface)& surface = rep->Surface();
    if (surface.IsNull()) return false;
    if (surface->DynamicType() != STANDARD_TYPE(Geom_Plane) &&
        (surface->DynamicType() != STANDARD_TYPE(Geom_RectangularTrimmedSurface) || !isPlane(surface)))
        return false;
    const auto* curve = static_cast<const BRep_GCurve*>(rep.get());
    return curve->First() == first && curve->Last() == last;
}

}  // namespace

PlaneCurvesSetAside::PlaneCurvesSetAside(const BodyTopology& topo) {
    taken_.reserve(size_t(topo.edges.Extent()));  // a list is copied, not moved, when the vector grows
    for (int i = 1; i <= topo.edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(topo.edges(i));
        Handle(BRep_TEdge) tedge = Handle(BRep_TEdge)::DownCast(edge.TShape());
        if (tedge.IsNull() || !tedge->SameParameter() || !tedge->SameRange()) continue;
        const BRep_ListOfCurveRepresentation& curves = tedge->Curves();
        double first = 0, last = 0;
        bool has3d = false, any = false;
        for (BRep_ListIteratorOfListOfCurveRepresentation it(curves); it.More(); it.Next())
            if (it.Value()->IsCurve3D() && !it.Value()->Curve3D().IsNull()) {
                const auto* curve = static_cast<const BRep_GCurve*>(it.Value().get());
                first = curve->First();
                last = curve->Last();
                has3d = true;
            }
        if (!has3d) continue;
        for (BRep_ListIteratorOfListOfCurveRepresentation it(curves); it.More() && !any; it.Next())
            any = computable(it.Value(), first, last);
        if (!any) continue;
        Taken& t = taken_.emplace_back();
        t.edge = tedge;
        t.all.Append(tedge->ChangeCurves());  // moves the nodes, leaving the edge's list empty
        for (BRep_ListIteratorOfListOfCurveRepresentation it(t.all); it.More(); it.Next())
            if (!computable(it.Value(), first, last)) tedge->ChangeCurves().Append(it.Value());
    }
}

PlaneCurvesSetAside::~PlaneCurvesSetAside() {
    // Backwards, so an edge met twice (under two locations) ends as it was first.
    for (auto t = taken_.rbegin(); t != taken_.rend(); ++t) {
        t->edge->ChangeCurves().Clear();
        t->edge->ChangeCurves().Append(t->all);
    }
}

void storePlaneCurves(const BodyTopology& topo) {
    if (topo.planeCurvesStored) return;
    topo.planeCurvesStored = true;
    for (int i = 1; i <= topo.faces.Extent(); ++i) storeOnFace(TopoDS::Face(topo.faces(i)));
}

void storeReceivedPlaneCurves(const BodyTopology& topo) {
    if (topo.planeCurvesStored) return;
    topo.planeCurvesStored = true;
    for (int i = 1; i <= topo.faces.Extent(); ++i) storeOnFace(TopoDS::Face(topo.faces(i)), true);
}

void storePlaneCurves(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) storeOnFace(TopoDS::Face(it.Current()));
}

}  // namespace mk
