#include "kernel/planecurves.h"

#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

namespace mk {

namespace {

bool onPlane(const TopoDS_Face& face) {
    TopLoc_Location location;
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
    if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)) surface = trimmed->BasisSurface();
    return !surface.IsNull() && surface->IsKind(STANDARD_TYPE(Geom_Plane));
}

void storeOnFace(const TopoDS_Face& face) {
    if (!onPlane(face)) return;
    BRep_Builder builder;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(it.Current());
        if (BRep_Tool::Degenerated(edge)) continue;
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

}  // namespace

void storePlaneCurves(const BodyTopology& topo) {
    if (topo.planeCurvesStored) return;
    topo.planeCurvesStored = true;
    for (int i = 1; i <= topo.faces.Extent(); ++i) storeOnFace(TopoDS::Face(topo.faces(i)));
}

void storePlaneCurves(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) storeOnFace(TopoDS::Face(it.Current()));
}

}  // namespace mk
