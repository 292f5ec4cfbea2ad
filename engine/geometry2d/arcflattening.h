// Flattening of arcs and circles into point lists against a chord tolerance and a
// largest step angle; used by the curve classes and by the arc and circle previews.
#pragma once

#include "engine/base/simd.h"

#include <memory>
#include <vector>

namespace zp {

class Arc2D;
class Circle2D;

// Bounds the point count whatever tolerances the settings hold (a whole turn of a
// 10 km circle at 0.1 mm needs about 22,000 steps).
inline constexpr int kMaxArcFlatteningSteps = 65536;

// The counter-clockwise arc from its start to its end angle (a whole turn when the
// ends coincide); empty for a radius of 1e-8 or less or for non-finite geometry.
std::shared_ptr<std::vector<double2>> arc2DtoPolyline2D(Arc2D const& arc, double const& chordTolerance,
                                                        double const& maxStepAngle);
// A whole counter-clockwise turn that starts and ends at the leftmost point.
std::shared_ptr<std::vector<double2>> circle2DtoPolyline2D(Circle2D const& circle, double const& chordTolerance,
                                                           double const& maxStepAngle);

}  // namespace zp
