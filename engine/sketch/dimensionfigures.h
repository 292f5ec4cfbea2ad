// The drawing patterns every dimension shares: a dimension polyline, an offset
// dimension of a segment, a radial line and an angular dimension, all in the
// dimension colour with outward arrowheads.
#pragma once

#include "engine/base/simd.h"
#include "engine/drawablegeometry.h"

#include <vector>

namespace zp {

// A polyline of plane points mapped by the workplane matrix, with the preview id.
void addDimensionPolyline(DrawableGeometry& into, double4x4 const& toWorld, std::vector<double2> const& points,
                          float4 color);
// Extension lines and dimension line 10t to the left of a-b (seen towards increasing x).
void addOffsetDimension(DrawableGeometry& into, double4x4 const& toWorld, double2 a, double2 b, float t);
// The line from p to centre with an arrowhead at p pointing away from the centre.
void addRadialLine(DrawableGeometry& into, double4x4 const& toWorld, double2 centre, double2 p, float t);
// The arc around vertex from direction a to direction b (counter-clockwise), radius r, with arrowheads.
void addAngularDimension(DrawableGeometry& into, double4x4 const& toWorld, double2 vertex, double2 a, double2 b,
                         double r, float t);

// The colour of dimension lines and arrowheads.
float4 dimensionColor();

}  // namespace zp
