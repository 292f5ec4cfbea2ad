// The grid rule, the depth-scaled ray test and nearest points on curves.
#include "engine/sketch/sketchsnap.h"

#include "engine/engine.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/picking.h"

#include <cmath>

namespace zp {

namespace {

// Nearest multiple of step, a tie going away from zero.
double nearestMultiple(double v, double step) { return std::round(v / step) * step; }

}  // namespace

double2 gridSnapped(double2 p, double step, bool always) {
    if (!(step > 0) || !std::isfinite(step)) return p;
    const double2 g{nearestMultiple(p.x, step), nearestMultiple(p.y, step)};
    if (always || simd::distance(p, g) <= 0.3 * step) return g;
    return p;
}

double2 gridSnapped(double2 p) {
    Engine const& engine = Engine::shared();
    return gridSnapped(p, engine.grid.step, engine.configuration.gridMode == 1);
}

double toleranceAt(TouchEvent const& event, double3 point) {
    const float wOrigin = clipDepth(event.cameraMatrix, event.rayOrigin);
    const float wPoint = clipDepth(event.cameraMatrix, point);
    const double scaled = event.pickTolerance * double(wPoint / wOrigin);
    // An origin on the camera plane has no depth to scale from.
    return std::isfinite(scaled) ? scaled : event.pickTolerance;
}

double distanceToRay(TouchEvent const& event, double3 point) {
    const double3 r = event.rayDirection;
    const double l = simd::length(r);
    if (!(l > 0)) return simd::distance(point, event.rayOrigin);
    return simd::length(simd::cross(point - event.rayOrigin, r)) / l;
}

bool isNearRay(TouchEvent const& event, double3 point) {
    return distanceToRay(event, point) <= toleranceAt(event, point);
}

std::optional<double2> closestPointOnCurve(std::shared_ptr<Geometry2D> const& curve, double2 p) {
    if (auto circle = std::dynamic_pointer_cast<Circle2D>(curve)) return circle->projectPointOnCircle(p);
    if (auto ellipse = std::dynamic_pointer_cast<Ellipse2D>(curve)) return ellipse->projectPointOnEllipse(p);
    if (auto segment = std::dynamic_pointer_cast<Segment2D>(curve)) return segment->projectPointOnSegment(p);
    if (auto arc = std::dynamic_pointer_cast<Arc2D>(curve)) return arc->projectPointOnArc(p);
    if (auto nurbs = std::dynamic_pointer_cast<Nurbs2D>(curve)) return nurbs->projectPointOnNurbs(p);
    return std::nullopt;
}

}  // namespace zp
