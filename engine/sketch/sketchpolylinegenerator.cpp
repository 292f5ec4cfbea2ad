// Line tool: typed lengths and angles bend and stretch the chain point by point;
// the angle is shown as the smaller one and typed on the pointer's side.
#include "engine/sketch/sketchpolylinegenerator.h"

#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/vector2d.h"
#include "engine/engine.h"
#include "engine/sketch/dimensionfigures.h"
#include "engine/sketch/sketchconstants.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zp {

namespace {

// Applies typed lengths and angles to the chain and derives what is shown from the result.
// adjustedPoints is the shared first step: preview, geometry, closing test, value fields and
// dimensions all work on its copy, and the entered points stay unchanged. cornerAngle then
// measures the last corner for the angle field and its figure. Angles in typed values run
// counter-clockwise from the previous segment, and setValue converts the smaller shown angle to
// that sense.
constexpr double kPi = std::numbers::pi;
// Compared with the dot product of unit vectors: directions less than about 0.0005 radians apart
// count as the same.
constexpr double kSameDirection = 0.9999998807907104;       // 1 - 2^-23
constexpr double kHalfTurnShown = 3.1415925343805036;       // pi - 2^-23
constexpr double kHalfTurnTyped = 3.141592653579793;        // pi - 1e-11
constexpr double kOpposite = -0.9999999999999998;

double2 rotated(double2 v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

double polar(double2 v) { return std::atan2(v.y, v.x); }

// The angle between the previous segment (back towards R) and the current one at P.
struct CornerAngle {
    // Unit directions from P, ordered so that turning counter-clockwise from start to end covers
    // value.
    double2 start, end;
    double value = 0;
    // The counter-clockwise angle from the previous segment to the current one, before it is
    // folded to the smaller side. setValue needs it to tell which side the pointer is on.
    double measured = 0;
    bool shown = false;  // false when both segments point the same way
    double la = 0, lb = 0;
};

// The first direction points back from P to R, so going straight on measures a half turn and
// doubling back measures zero. A segment without a direction gives no corner.
std::optional<CornerAngle> cornerAngle(std::vector<double2> const& p) {
    const std::size_t n = p.size();
    if (n < 3) return std::nullopt;
    const double2 R = p[n - 3], P = p[n - 2], Q = p[n - 1];
    auto a = unitOrNothing(R - P), b = unitOrNothing(Q - P);
    if (!a || !b) return std::nullopt;
    CornerAngle c;
    c.la = simd::distance(R, P);
    c.lb = simd::distance(Q, P);
    // Near zero, rounding could turn the angle into almost a full turn, so such a corner keeps
    // value 0 and is not shown.
    if (simd::dot(*a, *b) <= kSameDirection) {
        const double alpha = normalizedAngle(polar(*b) - polar(*a));
        c.measured = alpha;
        c.shown = true;
        // A measured 270 degrees becomes 90, and start and end swap so that the figure spans the
        // smaller side.
        if (alpha > kHalfTurnShown) {
            c.start = *b;
            c.end = *a;
            c.value = kTwoPi - alpha;
        } else {
            c.start = *a;
            c.end = *b;
            c.value = alpha;
        }
    } else {
        c.start = *a;
        c.end = *b;
    }
    return c;
}

}  // namespace

// Indices come in ascending order, so a point is settled before the next one is measured from it.
// Only the point with the typed value moves; the points after it are not carried along.
std::vector<double2> SketchPolylineGenerator::adjustedPoints(SketchInputPoints const& input) {
    std::vector<double2> p = input.points;
    const std::size_t n = p.size();
    for (auto const& [index, entries] : input.typedValues) {
        const std::size_t i = std::size_t(index);
        for (SketchTypedValue const& entry : entries) {
            if (entry.fieldId == sketch_field::Angle && i >= 2 && i < n) {
                const double2 d = p[i] - p[i - 1];
                // For (0,0), (10,0), (10,5) the current angle is 270 degrees. A stored 90 turns
                // the segment by -180 and gives (10,-5), with its length kept.
                const double current = normalizedAngle(polar(d) - polar(p[i - 2] - p[i - 1]));
                p[i] = p[i - 1] + rotated(d, entry.value - current);
            } else if (entry.fieldId == sketch_field::Length && i >= 1 && i < n) {
                // Scaling along the unit direction leaves the angle alone, so a positive typed
                // length and a typed angle can both hold.
                if (auto u = unitOrNothing(p[i] - p[i - 1])) p[i] = p[i - 1] + *u * entry.value;
            }
        }
    }
    return p;
}

std::shared_ptr<Polyline2D> SketchPolylineGenerator::previewPolyline(SketchInputPoints const& points) const {
    return std::make_shared<Polyline2D>(adjustedPoints(points));
}

std::optional<double2> SketchPolylineGenerator::typedPoint(SketchInputPoints const& points) const {
    const auto p = adjustedPoints(points);
    // A length typed before the pointer gave the segment a direction has nowhere to go.
    if (p.size() < 2 || simd::distance(p[p.size() - 2], p.back()) < kSketchSamePoint) return std::nullopt;
    return p.back();
}

bool SketchPolylineGenerator::hasEnoughPoints(SketchInputPoints const& points) const {
    const std::size_t n = points.points.size();
    if (n == 2 && Engine::shared().configuration.gridMode == 1) return true;
    if (n < 4) return false;
    // Closing is tested after typed values are applied, since they can move the last point onto
    // the first or away from it.
    auto p = adjustedPoints(points);
    return simd::distance(p.front(), p.back()) < kSketchSamePoint;
}

std::shared_ptr<Geometry2D> SketchPolylineGenerator::makeGeometry(SketchInputPoints const& points) const {
    if (points.points.size() < 2) return nullptr;
    return std::make_shared<Polyline2D>(adjustedPoints(points));
}

std::optional<SketchValueField> SketchPolylineGenerator::valueField(SketchInputPoints const& points,
                                                                    int64_t fieldId) const {
    const auto p = adjustedPoints(points);
    const std::size_t n = p.size();
    const double t = sketchPickTolerance();
    if (fieldId == sketch_field::Length && n >= 2) {
        const double2 P = p[n - 2], Q = p[n - 1];
        double2 u = unitOrNothing(Q - P).value_or(double2{1, 0});
        // Keeps the label from running right to left: a segment from (10,0) to (0,0) gets angle 0
        // instead of a half turn, and its label the same side as the reverse segment.
        if (u.x < 0) u = -u;
        SketchValueField field = fieldFor(fieldId);
        field.position = (P + Q) * 0.5 + turnedLeft(u) * (11.0 * t);
        field.angle = polar(u);
        field.value = simd::distance(Q, P);
        return field;
    }
    if (fieldId == sketch_field::Angle && n >= 3) {
        auto corner = cornerAngle(p);
        if (!corner) return std::nullopt;
        double2 s = corner->start + corner->end;
        // Opposite directions add up to almost nothing, so their sum gives no usable bisector; a
        // perpendicular stands in for it.
        if (simd::dot(corner->start, corner->end) < kOpposite) s = turnedLeft(corner->end);
        s = unitOrNothing(s).value_or(turnedLeft(corner->end));
        SketchValueField field = fieldFor(fieldId);
        field.value = corner->value;
        field.measuredAngle = corner->measured;
        // Uses the same 0.8 of the shorter segment that drawPreview passes for the angular figure,
        // plus t. Segments of 10 and 5 put the label at 4 + t from the corner.
        field.position = p[n - 2] + s * (0.8 * std::min(corner->la, corner->lb) + t);
        field.angle = polar(s);
        return field;
    }
    return std::nullopt;
}

// With 270 degrees measured the field shows 90. Typing 45 returns -45, and adjustedPoints then
// turns by -45 - 270 = -315, the same as +45, so the segment stays on the pointer's side.
std::optional<double> SketchPolylineGenerator::setValue(SketchInputPoints const& points, int64_t fieldId,
                                                        double value) const {
    auto field = valueField(points, fieldId);
    if (!field) return std::nullopt;
    // The shown angle is the smaller one: typed on the pointer's side it turns the other way.
    if (fieldId == sketch_field::Angle && field->measuredAngle && *field->measuredAngle > kHalfTurnTyped)
        return -value;
    return value;
}

std::shared_ptr<DrawableGeometry> SketchPolylineGenerator::drawPreview(SketchInputPoints const& points,
                                                                       double4x4 const& toWorld) const {
    const auto p = adjustedPoints(points);
    const std::size_t n = p.size();
    // A last segment of no length has no direction to dimension along.
    if (n < 2 || simd::distance(p[n - 1], p[n - 2]) < kSketchSamePoint) return nullptr;
    const float t = sketchPickTolerance();
    auto drawable = std::make_shared<DrawableGeometry>();
    addOffsetDimension(*drawable, toWorld, p[n - 2], p[n - 1], t);
    if (auto label = makeValueLabel(points, toWorld, sketch_field::Length)) drawable->append(*label);
    // The angular figure is added only for a shown corner; the length figure does not depend on
    // it.
    if (auto corner = cornerAngle(p); corner && corner->shown) {
        addAngularDimension(*drawable, toWorld, p[n - 2], corner->start, corner->end,
                            0.8 * std::min(corner->la, corner->lb), t);
        if (auto label = makeAngleLabel(points, toWorld, sketch_field::Angle)) drawable->append(*label);
    }
    return drawable;
}

}  // namespace zp
