// A snapped position on the sketch plane, what it snapped to, and the plane
// helpers of snapping: the grid rule, the screen-constant near-the-ray test and
// the nearest point of a curve.
#pragma once

#include "engine/base/simd.h"
#include "engine/touchevent.h"
#include "engine/zephanid.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zp {

class Geometry2D;

struct SketchSnap {
    enum Kind : int32_t { Free = 0, Intersection = 1, OnCurve = 2, KeyPoint = 3, Alignment = 4 };

    SketchSnap() = default;
    SketchSnap(Kind kind, double2 point) : kind(kind), point(point) {}

    Kind kind = Free;
    double2 point;  // plane coordinates
    std::optional<double2> guideFrom;
    std::optional<double2> secondGuideFrom;
    std::optional<double2> guideDirection;
    std::optional<double2> tangent;
    std::optional<double2> normal;
    ZephanId curveId;
};

// The nearest grid node when within 0.3 steps (always when always is set), else p.
double2 gridSnapped(double2 p, double step, bool always);
// The grid rule with the engine's grid step and snap mode.
double2 gridSnapped(double2 p);

// The depth-scaled pick tolerance at a world point.
double toleranceAt(TouchEvent const& event, double3 point);
double distanceToRay(TouchEvent const& event, double3 point);
// Whether a world point lies within the event's tolerance scaled to its depth.
bool isNearRay(TouchEvent const& event, double3 point);

// The point of a sketch curve nearest to p, for the classes snapping knows.
std::optional<double2> closestPointOnCurve(std::shared_ptr<Geometry2D> const& curve, double2 p);

}  // namespace zp
