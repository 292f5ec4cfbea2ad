// Rectangle tool: the corner under the pointer moves to the typed width and height,
// and the dimensions sit above or below and beside the rectangle.
#include "engine/sketch/sketchrectanglegenerator.h"

#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/vector2d.h"
#include "engine/sketch/dimensionfigures.h"
#include "engine/sketch/sketchconstants.h"

#include <cmath>
#include <numbers>

namespace zp {

namespace {

constexpr double kHalfPi = std::numbers::pi / 2;

double sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

double directionAngle(double2 from, double2 to) { return std::atan2(to.y - from.y, to.x - from.x); }

struct Corners {
    double2 r1, r2, r3;
};

std::optional<Corners> cornersOf(std::shared_ptr<Polyline2D> const& rectangle) {
    if (!rectangle || !rectangle->points || rectangle->points->size() < 4) return std::nullopt;
    auto const& p = *rectangle->points;
    return Corners{p[1], p[2], p[3]};
}

// The pointer on the first corner or level with it: a typed size has no side to go yet and
// waits for the pointer to give one, but it can be typed already, at the corner.
std::optional<SketchValueField> sideLessField(SketchInputPoints const& points, int64_t fieldId,
                                              SketchValueField field) {
    if (points.points.size() < 2 || (fieldId != sketch_field::Width && fieldId != sketch_field::Height))
        return std::nullopt;
    field.position = points.points.front();
    field.angle = fieldId == sketch_field::Width ? 0 : -kHalfPi;
    field.value = 0;
    if (auto it = points.typedValues.find(points.points.size() - 1); it != points.typedValues.end())
        for (SketchTypedValue const& entry : it->second)
            if (entry.fieldId == fieldId) field.value = entry.value;
    return field;
}

}  // namespace

std::shared_ptr<Polyline2D> SketchRectangleGenerator::rectangle(SketchInputPoints const& input) {
    auto const& points = input.points;
    if (points.size() < 2) return nullptr;
    const double2 p0 = points.front();
    double2 c = points.back();
    if (auto it = input.typedValues.find(points.size() - 1); it != input.typedValues.end()) {
        for (SketchTypedValue const& entry : it->second) {
            // A typed size keeps the side of the pointer; level with the first corner there is no side.
            if (entry.fieldId == sketch_field::Height) {
                const double s = sign(c.y - p0.y);
                if (s == 0) return nullptr;
                c.y = p0.y + s * entry.value;
            } else if (entry.fieldId == sketch_field::Width) {
                const double s = sign(c.x - p0.x);
                if (s == 0) return nullptr;
                c.x = p0.x + s * entry.value;
            }
        }
    }
    auto r = Polyline2D::polylineFromRectangle(p0, c);
    if (!r) return nullptr;
    return std::make_shared<Polyline2D>(*r);
}

std::shared_ptr<Polyline2D> SketchRectangleGenerator::previewPolyline(SketchInputPoints const& points) const {
    return rectangle(points);
}

std::optional<double2> SketchRectangleGenerator::typedPoint(SketchInputPoints const& points) const {
    if (points.points.size() != 2) return std::nullopt;
    auto corners = cornersOf(rectangle(points));
    if (!corners) return std::nullopt;
    return corners->r2;
}

bool SketchRectangleGenerator::hasEnoughPoints(SketchInputPoints const& points) const {
    return points.points.size() == 2;
}

std::shared_ptr<Geometry2D> SketchRectangleGenerator::makeGeometry(SketchInputPoints const& points) const {
    return rectangle(points);
}

std::optional<SketchValueField> SketchRectangleGenerator::valueField(SketchInputPoints const& points,
                                                                     int64_t fieldId) const {
    auto corners = cornersOf(rectangle(points));
    if (!corners) return sideLessField(points, fieldId, fieldFor(fieldId));
    auto [r1, r2, r3] = *corners;
    const double t = sketchPickTolerance();
    if (fieldId == sketch_field::Width) {
        const double2 m = unitOrNothing(r2 - r3).value_or(double2{0, 1});
        SketchValueField field = fieldFor(fieldId);
        // 11t above a top edge, 9t below a bottom one: one t beyond the dimension line either way.
        field.position = (r1 + r2) * 0.5 + m * ((m.y + 10.0) * t);
        field.angle = 0;
        field.value = simd::distance(r1, r2);
        return field;
    }
    if (fieldId == sketch_field::Height) {
        const double2 u = unitOrNothing(r2 - r1).value_or(double2{1, 0});
        SketchValueField field = fieldFor(fieldId);
        field.position = (r2 + r3) * 0.5 + u * (11.0 * t);
        field.angle = u.x > 0 ? -kHalfPi : kHalfPi;
        field.value = simd::distance(r2, r3);
        return field;
    }
    return std::nullopt;
}

std::optional<double> SketchRectangleGenerator::setValue(SketchInputPoints const& points, int64_t fieldId,
                                                         double value) const {
    return valueWhenFieldApplies(points, fieldId, value);
}

std::shared_ptr<DrawableGeometry> SketchRectangleGenerator::drawPreview(SketchInputPoints const& points,
                                                                        double4x4 const& toWorld) const {
    auto r = rectangle(points);
    if (!r || r->points->size() < 5) return nullptr;
    auto [r1, r2, r3] = *cornersOf(r);
    const float t = sketchPickTolerance();
    const double offset = 10.0 * t;
    auto drawable = std::make_shared<DrawableGeometry>();

    const double2 b = unitOrNothing(r2 - r1).value_or(double2{1, 0});
    const double theta = directionAngle(r3, r2);
    addDimensionPolyline(*drawable, toWorld, {r2, r2 + b * offset, r3 + b * offset, r3}, dimensionColor());
    drawable->append(makeArrowhead(toWorld, r2 + b * offset, theta + kHalfPi, t));
    drawable->append(makeArrowhead(toWorld, r3 + b * offset, theta - kHalfPi, t));
    if (auto label = makeValueLabel(points, toWorld, sketch_field::Height)) drawable->append(*label);

    const double2 m = unitOrNothing(r2 - r3).value_or(double2{0, 1});
    const double thetaWidth = directionAngle(r1, r2);
    addDimensionPolyline(*drawable, toWorld, {r1, r1 + m * offset, r2 + m * offset, r2}, dimensionColor());
    drawable->append(makeArrowhead(toWorld, r1 + m * offset, thetaWidth - kHalfPi, t));
    drawable->append(makeArrowhead(toWorld, r2 + m * offset, thetaWidth + kHalfPi, t));
    if (auto label = makeValueLabel(points, toWorld, sketch_field::Width)) drawable->append(*label);
    return drawable;
}

}  // namespace zp
