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
#include <TopoDS_Iterator.hxx>
#include <gp_Ax22d.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>

#include <array>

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
        const gp_Lin line = static_cast<const Geom_Line*>(curve.get())->Lin();
        return new Geom2d_Line(inPlane(line.Location(), frame), inPlane(line.Direction(), frame));
    }
    if (curve->DynamicType() == STANDARD_TYPE(Geom_Circle)) {
        const gp_Circ circle = static_cast<const Geom_Circle*>(curve.get())->Circ();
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
    const Handle(TopoDS_TShape)& shape = edge.TShape();
    if (shape.IsNull() || shape->DynamicType() != STANDARD_TYPE(BRep_TEdge)) return false;
    auto* tedge = static_cast<BRep_TEdge*>(shape.get());
    if (!tedge->SameParameter() || !tedge->SameRange()) return false;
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

void projectOnPlane(const TopoDS_Edge& edge, const TopoDS_Face& face, BRep_Builder& builder) {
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

void storeOnFace(const TopoDS_Face& face) {
    if (!onPlane(face)) return;
    BRep_Builder builder;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(it.Current());
        if (!BRep_Tool::Degenerated(edge)) projectOnPlane(edge, face, builder);
    }
}

// The same for a received face: the surface is asked once and the edges are visited
// in the explorer's order through the wires directly, this running for every face.
void storeOnReceivedFace(const TopoDS_Face& face) {
    TopLoc_Location faceLocation;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, faceLocation);
    if (surface.IsNull()) return;
    Handle(Geom_Plane) plane;
    if (surface->DynamicType() == STANDARD_TYPE(Geom_Plane)) plane = static_cast<Geom_Plane*>(surface.get());
    else if (!isPlane(surface)) return;
    BRep_Builder builder;
    for (TopoDS_Iterator wire(face); wire.More(); wire.Next()) {
        if (wire.Value().ShapeType() != TopAbs_WIRE) continue;
        for (TopoDS_Iterator it(wire.Value()); it.More(); it.Next()) {
            if (it.Value().ShapeType() != TopAbs_EDGE) continue;
            const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
            if (BRep_Tool::Degenerated(edge)) continue;
            if (!storeMadeInPlane(edge, plane, faceLocation)) projectOnPlane(edge, face, builder);
        }
    }
}

// A curve on a plane that the projection of the edge's 3D curve gives again. Types
// are compared before any cast: the test runs for every curve of every edge.
bool computable(const Handle(BRep_CurveRepresentation)& rep, double first, double last, bool sameRange = true) {
    if (!rep->IsCurveOnSurface() || rep->IsCurveOnClosedSurface()) return false;
    const Handle(Geom_Surface)& surface = rep->Surface();
    if (surface.IsNull()) return false;
    if (surface->DynamicType() != STANDARD_TYPE(Geom_Plane) &&
        (surface->DynamicType() != STANDARD_TYPE(Geom_RectangularTrimmedSurface) || !isPlane(surface)))
        return false;
    if (!sameRange) return true;
    const auto* curve = static_cast<const BRep_GCurve*>(rep.get());
    return curve->First() == first && curve->Last() == last;
}

// OCCT's lists hand nodes to another list only all at once; these reach the list's own
// node-level steps, so that nodes can be unlinked and linked again without being freed.
struct ListNodes : NCollection_BaseList {
    static void keep(NCollection_ListNode*, Handle(NCollection_BaseAllocator)&) {}
    // Unlinks the node the iterator is at and moves it on.
    static void unlink(NCollection_BaseList& list, NCollection_BaseList::Iterator& at) {
        (list.*(&ListNodes::PRemove))(at, keep);
    }
    // Empties the list without freeing its nodes.
    static void unlinkAll(NCollection_BaseList& list) { (list.*(&ListNodes::PClear))(keep); }
    static void link(NCollection_BaseList& list, NCollection_ListNode* node) {
        void (NCollection_BaseList::*append)(NCollection_ListNode*) = &ListNodes::PAppend;
        (list.*append)(node);
    }
};

}  // namespace

PlaneCurvesSetAside::PlaneCurvesSetAside(const BodyTopology& topo) {
    taken_.reserve(size_t(topo.edges.Extent()));
    nodes_.reserve(2 * size_t(topo.edges.Extent()));
    for (int i = 1; i <= topo.edges.Extent(); ++i) {
        const Handle(TopoDS_TShape)& shape = topo.edges(i).TShape();
        if (shape.IsNull() || shape->DynamicType() != STANDARD_TYPE(BRep_TEdge)) continue;
        auto* tedge = static_cast<BRep_TEdge*>(shape.get());
        if (!tedge->SameParameter() || !tedge->SameRange()) continue;
        // One look at the list finds the 3D curve (the last, as before) and whether any
        // curve lies on a plane; the ranges are compared only then.
        const BRep_GCurve* curve3d = nullptr;
        std::array<const BRep_GCurve*, 8> onPlanes{};
        size_t planes = 0;
        bool more = false;  // more curves on planes than noted
        for (BRep_ListIteratorOfListOfCurveRepresentation it(tedge->Curves()); it.More(); it.Next()) {
            const Handle(BRep_CurveRepresentation)& rep = it.Value();
            if (rep->IsCurve3D()) {
                if (!rep->Curve3D().IsNull()) curve3d = static_cast<const BRep_GCurve*>(rep.get());
            } else if (computable(rep, 0, 0, false)) {
                if (planes < onPlanes.size()) onPlanes[planes++] = static_cast<const BRep_GCurve*>(rep.get());
                else more = true;
            }
        }
        if (!curve3d || planes == 0) continue;
        const double first = curve3d->First(), last = curve3d->Last();
        bool any = false;
        for (size_t k = 0; k < planes && !any; ++k) any = onPlanes[k]->First() == first && onPlanes[k]->Last() == last;
        for (BRep_ListIteratorOfListOfCurveRepresentation it(tedge->Curves()); more && it.More() && !any; it.Next())
            any = computable(it.Value(), first, last);
        if (!any) continue;
        BRep_ListOfCurveRepresentation& curves = tedge->ChangeCurves();
        taken_.push_back({tedge, nodes_.size(), size_t(curves.Extent())});
        for (BRep_ListIteratorOfListOfCurveRepresentation it(curves); it.More(); it.Next()) nodes_.push_back(it.myCurrent);
        for (BRep_ListIteratorOfListOfCurveRepresentation it(curves); it.More();) {
            if (computable(it.Value(), first, last)) ListNodes::unlink(curves, it);
            else it.Next();
        }
    }
}

PlaneCurvesSetAside::~PlaneCurvesSetAside() {
    // Backwards, so an edge met twice (under two locations) ends as it was first.
    for (auto t = taken_.rbegin(); t != taken_.rend(); ++t) {
        BRep_ListOfCurveRepresentation& curves = t->edge->ChangeCurves();
        ListNodes::unlinkAll(curves);
        for (size_t k = t->first; k < t->first + t->count; ++k) ListNodes::link(curves, nodes_[k]);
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
    for (int i = 1; i <= topo.faces.Extent(); ++i) storeOnReceivedFace(TopoDS::Face(topo.faces(i)));
}

void storePlaneCurves(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) storeOnFace(TopoDS::Face(it.Current()));
}

}  // namespace mk
