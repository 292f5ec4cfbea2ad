// Intersections the sketch tools and the arc factories share: lines with lines,
// a circle with an arc's circle, the nearest point between two 3D lines, and the
// removal of near-equal parameters.
#pragma once

#include "engine/base/simd.h"

#include <optional>
#include <vector>

namespace zp {

class Arc2D;
class Circle2D;
class Line2D;

// Keeps the values in order, dropping each one that lies closer than 2^-23 to a kept one.
std::vector<double> getDistinctElements(std::vector<double> const& values);

// Nothing for parallel lines (directions compared as stored, not normalised).
std::optional<double2> intersectLine2DLine2D(Line2D const& l1, Line2D const& l2);

// Where the circle meets the arc's whole circle, as fractions of a turn on the circle
// from its positive x direction (clockwise for a reversed circle); one value when
// they touch, nothing for equal, nested or distant circles.
std::optional<std::vector<double>> intersectCircle2DArc2D(Circle2D const& circle, Arc2D const& arc);

// The point of line 1 nearest to line 2 (unit directions); nothing for parallel lines.
std::optional<double3> nearestPointOnLineFromAnotherLine(double3 const& point1, double3 const& direction1,
                                                         double3 const& point2, double3 const& direction2);

}  // namespace zp
