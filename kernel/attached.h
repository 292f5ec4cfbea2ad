// Geometry reached from a tag whether it is an orphan or attached to a body
// (an edge's curve, a face's surface), tags of attached geometry made on
// demand, and the unit scale of surface parameters.
#pragma once

#include "kernel/session.h"

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>

namespace mk {

// The curve in body coordinates (millimetres); fails for anything else.
Handle(Geom_Curve) curveGeometry(int tag, const char* argument, int number);
Handle(Geom_Surface) surfaceGeometry(int tag, const char* argument, int number);

int curveTagOfEdge(const Record& body, int edgeIndex);
int surfaceTagOfFace(const Record& body, int faceIndex);

// Inside units per API unit of each surface parameter: lengths scale, angles do not.
struct ParameterScale {
    double u = 1, v = 1;
};
ParameterScale parameterScale(const Handle(Geom_Surface)& surface);
// Lines are parameterised by length.
double parameterScale(const Handle(Geom_Curve)& curve);

}  // namespace mk
