// Class tokens of OCCT geometry and body types of shapes.
#include "kernel/classes.h"

#include "kernel/pk.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS_Iterator.hxx>

namespace mk {

// Maps OCCT geometry and shapes to the class and body type codes of the interface. The geometry
// queries first peel off any trimming, then test the concrete OCCT type and fall back to the
// general surface or curve class. Shapes are typed by their topological kind, with compounds
// resolved recursively from their children. Nothing here keeps state, so the calls may come in any
// order.
Handle(Geom_Surface) untrimmed(Handle(Geom_Surface) surface) {
    while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)) surface = trimmed->BasisSurface();
    return surface;
}

Handle(Geom_Curve) untrimmed(Handle(Geom_Curve) curve) {
    while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve)) curve = trimmed->BasisCurve();
    return curve;
}

int surfaceClass(const Handle(Geom_Surface)& surface) {
    // The type tests need the basis geometry, because a trimmed plane is a
    // Geom_RectangularTrimmedSurface and would otherwise end as plain surf. The handle is
    // dereferenced next, so the surface must not be null.
    const Handle(Geom_Surface) s = untrimmed(surface);
    if (s->IsKind(STANDARD_TYPE(Geom_Plane))) return pkx::cls::plane;
    if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) return pkx::cls::cyl;
    if (s->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) return pkx::cls::cone;
    if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface))) return pkx::cls::sphere;
    if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) return pkx::cls::torus;
    if (s->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) return pkx::cls::bsurf;
    return pkx::cls::surf;
}

int curveClass(const Handle(Geom_Curve)& curve) {
    const Handle(Geom_Curve) c = untrimmed(curve);
    if (c->IsKind(STANDARD_TYPE(Geom_Line))) return pkx::cls::line;
    if (c->IsKind(STANDARD_TYPE(Geom_Circle))) return pkx::cls::circle;
    if (c->IsKind(STANDARD_TYPE(Geom_Ellipse))) return pkx::cls::ellipse;
    if (c->IsKind(STANDARD_TYPE(Geom_BSplineCurve))) return pkx::cls::bcurve;
    return pkx::cls::curve;
}

int bodyTypeOf(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return PK_BODY_type_empty_c;
    switch (shape.ShapeType()) {
    case TopAbs_SOLID:
    case TopAbs_COMPSOLID: return PK_BODY_type_solid_c;
    case TopAbs_SHELL:
    case TopAbs_FACE: return PK_BODY_type_sheet_c;
    case TopAbs_WIRE:
    case TopAbs_EDGE: return PK_BODY_type_wire_c;
    case TopAbs_VERTEX: return PK_BODY_type_acorn_c;
    case TopAbs_COMPOUND: {
        // A compound of one kind is a body of that kind; of several kinds, general.
        int type = 0;
        for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
            // The recursion lets nested compounds count by their contents: two solids, one of them
            // inside an inner compound, still give solid, while a solid beside a face gives
            // general at the second child.
            int child = bodyTypeOf(it.Value());
            if (type == 0) type = child;
            else if (type != child) return PK_BODY_type_general_c;
        }
        return type == 0 ? PK_BODY_type_empty_c : type;
    }
    default: return PK_BODY_type_general_c;
    }
}

int genericClass(int entityClass) {
    // The ranges are half open: 3999 becomes curve, 4000 and 4999 become surf, and 5000 comes back
    // unchanged.
    if (entityClass >= 3000 && entityClass < 4000) return pkx::cls::curve;
    if (entityClass >= 4000 && entityClass < 5000) return pkx::cls::surf;
    return entityClass;
}

}  // namespace mk
