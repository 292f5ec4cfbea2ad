// Class tokens of OCCT geometry and body types of shapes.
#pragma once

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Shape.hxx>

namespace mk {

// The geometry under any trimming (null stays null): a trim changes no class,
// parameterisation or domain.
Handle(Geom_Surface) untrimmed(Handle(Geom_Surface) surface);
Handle(Geom_Curve) untrimmed(Handle(Geom_Curve) curve);

int surfaceClass(const Handle(Geom_Surface)& surface);
int curveClass(const Handle(Geom_Curve)& curve);
int bodyTypeOf(const TopoDS_Shape& shape);
// The generic class (curve, surface) a specific geometry class belongs to, else the class itself.
int genericClass(int entityClass);

}  // namespace mk
