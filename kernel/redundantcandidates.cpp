/*
 * Compares the faces on either side of an edge first, then the edges meeting at a vertex, and
 * answers true at the first pair whose geometry may coincide. Surfaces and curves are stripped of
 * their trims and moved to where the face or edge lies, so that planes, cylinders, lines and
 * circles can be compared by position, direction and radius. Two of one kind without such a test
 * count as coinciding. The face pass must come first, because the vertex pass relies on no faces
 * being left to merge.
 */
#include "kernel/redundantcandidates.h"

#include "kernel/classes.h"

#include <BRep_Tool.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Surface.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

namespace mk {

namespace {

// Far looser than the merge's own tolerances (millimetres, radians), so no pair it
// would merge is missed.
constexpr double kLength = 1e-3;
// Over a metre, directions 1e-5 radians apart drift by 0.01 mm.
constexpr double kAngle = 1e-5;

// A moved face keeps its placement beside its surface, so surfaces of two faces compare only after
// it is applied. The transformed surface is a new object: the handle comparison in the caller then
// fails even for a shared surface, and the geometric test decides.
Handle(Geom_Surface) basisSurface(const TopoDS_Face& face) {
    TopLoc_Location location;
    const Handle(Geom_Surface) surface = untrimmed(BRep_Tool::Surface(face, location));
    if (surface.IsNull()) return surface;
    return location.IsIdentity() ? surface : Handle(Geom_Surface)::DownCast(surface->Transformed(location.Transformation()));
}

// Opposite directions count as parallel too, so the way a normal or an axis points does not
// matter.
bool parallel(const gp_Dir& a, const gp_Dir& b) { return a.IsParallel(b, kAngle); }

bool maySurfacesCoincide(const TopoDS_Face& a, const TopoDS_Face& b) {
    const Handle(Geom_Surface) sa = basisSurface(a), sb = basisSurface(b);
    if (sa.IsNull() || sb.IsNull()) return true;
    if (sa == sb) return true;
    // Free-form surfaces can be planar or share a domain in ways not worth guessing at.
    if (!sa->IsKind(STANDARD_TYPE(Geom_ElementarySurface)) || !sb->IsKind(STANDARD_TYPE(Geom_ElementarySurface)))
        return true;
    const GeomAdaptor_Surface ga(sa), gb(sb);
    if (ga.GetType() != gb.GetType()) return false;
    switch (ga.GetType()) {
        case GeomAbs_Plane: {
            // With parallel planes one point settles the gap: z = 0 and z = 0.0005 may coincide, z
            // = 0 and z = 0.002 may not.
            const gp_Pln pa = ga.Plane(), pb = gb.Plane();
            return parallel(pa.Axis().Direction(), pb.Axis().Direction()) && pa.Distance(pb.Location()) < kLength;
        }
        case GeomAbs_Cylinder: {
            const gp_Cylinder ca = ga.Cylinder(), cb = gb.Cylinder();
            // The offset is measured square to the axis, so two cylinders placed 40 mm apart along
            // one axis still match.
            return parallel(ca.Axis().Direction(), cb.Axis().Direction()) &&
                   std::abs(ca.Radius() - cb.Radius()) < kLength &&
                   gp_Lin(ca.Axis()).Distance(cb.Location()) < kLength;
        }
        default: return true;
    }
}

Handle(Geom_Curve) basisCurve(const TopoDS_Edge& edge) {
    TopLoc_Location location;
    double first = 0, last = 0;
    const Handle(Geom_Curve) curve = untrimmed(BRep_Tool::Curve(edge, location, first, last));
    if (curve.IsNull()) return curve;
    return location.IsIdentity() ? curve : Handle(Geom_Curve)::DownCast(curve->Transformed(location.Transformation()));
}

bool mayCurvesCoincide(const TopoDS_Edge& a, const TopoDS_Edge& b) {
    const Handle(Geom_Curve) ca = basisCurve(a), cb = basisCurve(b);
    if (ca.IsNull() || cb.IsNull()) return false;  // degenerate edges are never merged
    if (ca == cb) return true;
    const GeomAdaptor_Curve ga(ca), gb(cb);
    if (ga.GetType() != gb.GetType()) return false;
    switch (ga.GetType()) {
        case GeomAbs_Line: {
            const gp_Lin la = ga.Line(), lb = gb.Line();
            return parallel(la.Direction(), lb.Direction()) && la.Distance(lb.Location()) < kLength;
        }
        case GeomAbs_Circle: {
            // A circle's location is its centre, so here the points themselves must meet, unlike a
            // line's or a cylinder's.
            const gp_Circ ca2 = ga.Circle(), cb2 = gb.Circle();
            return parallel(ca2.Axis().Direction(), cb2.Axis().Direction()) &&
                   ca2.Location().Distance(cb2.Location()) < kLength && std::abs(ca2.Radius() - cb2.Radius()) < kLength;
        }
        default: return true;
    }
}

}  // namespace

bool mayHaveRedundantTopology(const TopoDS_Shape& shape) {
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    // Unique ancestors list a face once even where a seam edge occurs in it twice.
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    for (int i = 1; i <= facesOfEdge.Extent(); ++i) {
        const TopTools_ListOfShape& faces = facesOfEdge(i);
        for (auto a = faces.cbegin(); a != faces.cend(); ++a)
            for (auto b = std::next(a); b != faces.cend(); ++b)
                if (!a->IsSame(*b) && maySurfacesCoincide(TopoDS::Face(*a), TopoDS::Face(*b))) return true;
    }
    TopTools_IndexedDataMapOfShapeListOfShape edgesOfVertex;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_VERTEX, TopAbs_EDGE, edgesOfVertex);
    for (int i = 1; i <= edgesOfVertex.Extent(); ++i) {
        const TopTools_ListOfShape& edges = edgesOfVertex(i);
        // Edges are joined only through a vertex no third edge uses, and with no faces
        // to merge (checked above) no edge goes away to free one.
        if (edges.Extent() > 2) continue;
        for (auto a = edges.cbegin(); a != edges.cend(); ++a)
            for (auto b = std::next(a); b != edges.cend(); ++b)
                if (!a->IsSame(*b) && mayCurvesCoincide(TopoDS::Edge(*a), TopoDS::Edge(*b))) return true;
    }
    return false;
}

}  // namespace mk
