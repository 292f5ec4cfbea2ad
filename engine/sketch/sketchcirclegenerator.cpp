// Circle tool: centre and a point, or a diameter typed for the last point, which
// makes the circle at once; the diameter line follows the pointer and lies level
// once the points are fixed.
#include "engine/sketch/sketchcurvegenerators.h"

#include "engine/engine.h"
#include "engine/geometry2d/arcflattening.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/vector2d.h"
#include "engine/sketch/dimensionfigures.h"
#include "engine/sketch/sketchconstants.h"

#include <cmath>
#include <numbers>

namespace zp {

namespace {

constexpr double kHalfPi = std::numbers::pi / 2;

// From the pointer (or the level point right of the centre) towards the centre.
double2 diameterDirection(SketchInputPoints const& points, Circle2D const& circle) {
    const double2 o = points.hasLivePoint ? points.points.back() : circle.center + double2{circle.radius, 0};
    return unitOrNothing(circle.center - o).value_or(double2{-1, 0});
}

}  // namespace

std::optional<Circle2D> SketchCircleGenerator::circle(SketchInputPoints const& input) {
    auto const& p = input.points;
    if (p.size() < 2) return std::nullopt;
    double radius = 0;
    if (input.typedValues.empty()) {
        radius = simd::distance(p.front(), p.back());
    } else if (auto it = input.typedValues.find(p.size() - 1); it != input.typedValues.end()) {
        // Only a diameter typed for the last point counts.
        for (SketchTypedValue const& entry : it->second)
            if (entry.fieldId == sketch_field::Diameter) radius = entry.value / 2;
    }
    if (!(radius > kSketchSamePoint) || !std::isfinite(radius)) return std::nullopt;
    return Circle2D(p.front(), radius);
}

std::shared_ptr<Polyline2D> SketchCircleGenerator::previewPolyline(SketchInputPoints const& points) const {
    auto c = circle(points);
    if (!c) return std::make_shared<Polyline2D>(std::vector<double2>{});
    auto const& settings = Engine::shared().configuration;
    return std::make_shared<Polyline2D>(
        circle2DtoPolyline2D(*c, settings.maxMeshChordalError, settings.maxMeshAngleError));
}

bool SketchCircleGenerator::hasEnoughPoints(SketchInputPoints const& points) const {
    return points.points.size() == 2;
}

std::shared_ptr<Geometry2D> SketchCircleGenerator::makeGeometry(SketchInputPoints const& points) const {
    auto c = circle(points);
    if (!c) return nullptr;
    return std::make_shared<Circle2D>(*c);
}

std::optional<SketchValueField> SketchCircleGenerator::valueField(SketchInputPoints const& points,
                                                                  int64_t fieldId) const {
    if (fieldId != sketch_field::Diameter) return std::nullopt;
    auto c = circle(points);
    // The pointer still on the centre: no circle yet, but its diameter can be typed.
    if (!c && points.points.size() >= 2) c = Circle2D(points.points.front(), 0);
    if (!c) return std::nullopt;
    double2 v = diameterDirection(points, *c);
    if (v.x < 0) v = -v;
    SketchValueField field = fieldFor(fieldId);
    field.position = c->center + turnedLeft(v) * double(sketchPickTolerance());
    field.angle = std::atan2(v.y, v.x);
    field.value = 2 * c->radius;
    return field;
}

std::optional<double> SketchCircleGenerator::setValue(SketchInputPoints const& points, int64_t fieldId,
                                                      double value) const {
    return valueWhenFieldApplies(points, fieldId, value);
}

// A typed diameter leaves the pointer only the direction of the dimension line.
std::optional<double2> SketchCircleGenerator::typedPoint(SketchInputPoints const& points) const {
    if (points.points.size() != 2 || !circle(points)) return std::nullopt;
    return points.points.back();
}

std::shared_ptr<DrawableGeometry> SketchCircleGenerator::drawPreview(SketchInputPoints const& points,
                                                                     double4x4 const& toWorld) const {
    auto c = circle(points);
    if (!c) return nullptr;
    const float t = sketchPickTolerance();
    auto drawable = std::make_shared<DrawableGeometry>();
    if (auto label = makeValueLabel(points, toWorld, sketch_field::Diameter)) drawable->append(*label);
    const double2 d = diameterDirection(points, *c);
    const double2 a = c->center + d * c->radius, b = c->center - d * c->radius;
    addDimensionPolyline(*drawable, toWorld, {a, b}, dimensionColor());
    const double theta = std::atan2(b.y - a.y, b.x - a.x);
    drawable->append(makeArrowhead(toWorld, a, theta - kHalfPi, t));
    drawable->append(makeArrowhead(toWorld, b, theta + kHalfPi, t));
    return drawable;
}

}  // namespace zp
