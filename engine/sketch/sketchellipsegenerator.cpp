// Ellipse tool: centre, end of the first axis and a point giving the second; either
// axis length can be typed. Its preview always exists, empty while degenerate.
#include "engine/sketch/sketchcurvegenerators.h"

#include "engine/engine.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/vector2d.h"
#include "engine/sketch/dimensionfigures.h"
#include "engine/sketch/sketchconstants.h"

#include <algorithm>
#include <cmath>

namespace zp {

// Finds where one axis ends, and the rest of the generator builds on it: curve, fields, typed
// point and dimensions all read the axes here, so they agree. The first axis needs two points and
// the second three. The first two points must also give a direction, because the second axis is
// perpendicular to the first.
std::optional<double2> SketchEllipseGenerator::axisEnd(SketchInputPoints const& input, int64_t fieldId) {
    auto const& p = input.points;
    const bool first = fieldId == sketch_field::FirstAxis;
    if (p.size() < (first ? 2u : 3u)) return std::nullopt;
    auto u = unitOrNothing(p[1] - p[0]);
    if (!u) return std::nullopt;
    const double2 direction = first ? *u : turnedLeft(*u);
    std::optional<double> typed;
    // Entries of every point index are searched, so a first axis typed for the second point still
    // holds while the third is placed. If several match, the last one visited wins.
    for (auto const& [index, entries] : input.typedValues)
        for (SketchTypedValue const& entry : entries)
            if (entry.fieldId == fieldId) typed = entry.value;
    // A typed length replaces only the distance from the centre; the direction still comes from
    // the placed points.
    if (typed) return p[0] + direction * *typed;
    if (first) return p[1];
    // Only the part of the third point across the first axis counts. With centre (0,0), first end
    // (4,0) and third point (3,-2), the second axis ends at (0,-2).
    return p[0] + direction * simd::dot(p[2] - p[0], direction);
}

std::optional<Ellipse2D> SketchEllipseGenerator::ellipse(SketchInputPoints const& points) {
    auto first = axisEnd(points, sketch_field::FirstAxis);
    auto second = axisEnd(points, sketch_field::SecondAxis);
    if (!first || !second) return std::nullopt;
    const double2 c = points.points[0];
    // A third point lying on the first axis line projects onto the centre and would give a flat
    // ellipse.
    if (simd::distance(*second, c) < kSketchSamePoint) return std::nullopt;
    return Ellipse2D::ellipseFrom3Points(c, *first, *second);
}

std::shared_ptr<Polyline2D> SketchEllipseGenerator::previewPolyline(SketchInputPoints const& points) const {
    auto e = ellipse(points);
    std::shared_ptr<std::vector<double2>> flattened = e ? e->flatten() : nullptr;
    if (!flattened) return std::make_shared<Polyline2D>(std::vector<double2>{});
    return std::make_shared<Polyline2D>(flattened);
}

// Exactly three, whereas makeGeometry only refuses fewer.
bool SketchEllipseGenerator::hasEnoughPoints(SketchInputPoints const& points) const {
    return points.points.size() == 3;
}

std::shared_ptr<Geometry2D> SketchEllipseGenerator::makeGeometry(SketchInputPoints const& points) const {
    if (points.points.size() < 3) return nullptr;
    auto e = ellipse(points);
    if (!e) return nullptr;
    return std::make_shared<Ellipse2D>(*e);
}

std::optional<SketchValueField> SketchEllipseGenerator::valueField(SketchInputPoints const& points,
                                                                   int64_t fieldId) const {
    if (fieldId != sketch_field::FirstAxis && fieldId != sketch_field::SecondAxis) return std::nullopt;
    auto first = axisEnd(points, sketch_field::FirstAxis);
    if (!first) return std::nullopt;
    const double2 c = points.points[0];
    auto u = unitOrNothing(*first - c);
    if (!u) return std::nullopt;
    double2 d, end;
    if (fieldId == sketch_field::FirstAxis) {
        // Flipped so the label never reads upside down: an axis towards (-1,0) gets direction
        // (1,0) and angle 0 instead of pi.
        d = u->x < 0 ? -*u : *u;
        end = *first;
    } else {
        auto second = axisEnd(points, sketch_field::SecondAxis);
        if (!second) return std::nullopt;
        d = turnedLeft(*u);
        end = *second;
    }
    // While the first axis is drawn alone it carries an offset dimension.
    const double f = points.points.size() == 2 ? 11.0 : 1.0;
    SketchValueField field = fieldFor(fieldId);
    // The label sits beside the middle of the half axis. The factor 11 moves it about 33 pixels
    // away, clear of the axis line, against 3 pixels once the third point exists.
    field.position = (c + end) * 0.5 + turnedLeft(d) * (f * sketchPickTolerance());
    field.angle = std::atan2(d.y, d.x);
    field.value = simd::distance(c, end);
    return field;
}

// The first axis belongs to an earlier point once the third is being placed, so a value typed for
// any existing point counts. Other fields must be typed for the last point.
bool SketchEllipseGenerator::fieldTyped(SketchInputPoints const& points, int64_t fieldId) const {
    if (fieldId != sketch_field::FirstAxis) return points.typedForLast(fieldId);
    return std::any_of(points.typedValues.begin(), points.typedValues.end(), [&](auto const& entry) {
        return entry.first < points.points.size() &&
               std::any_of(entry.second.begin(), entry.second.end(),
                           [&](SketchTypedValue const& typed) { return typed.fieldId == fieldId; });
    });
}

std::optional<double2> SketchEllipseGenerator::typedPoint(SketchInputPoints const& points) const {
    const std::size_t n = points.points.size();
    if (n != 2 && n != 3) return std::nullopt;
    auto end = axisEnd(points, n == 2 ? sketch_field::FirstAxis : sketch_field::SecondAxis);
    // An end on the centre is no usable place for the point, so none is given.
    if (!end || simd::distance(*end, points.points[0]) < kSketchSamePoint) return std::nullopt;
    return end;
}

// The value needs no conversion: it is the length from the centre to the axis end, as valueField
// reports and axisEnd applies.
std::optional<double> SketchEllipseGenerator::setValue(SketchInputPoints const& points, int64_t fieldId,
                                                       double value) const {
    return valueWhenFieldApplies(points, fieldId, value);
}

std::vector<double2> SketchEllipseGenerator::pointsForDrag(std::shared_ptr<Geometry2D> const&, double2 press,
                                                           double2 release) const {
    std::vector<double2> points{press, release};
    // The second axis is half the first: a drag from (0,0) to (4,0) puts the third point 2 from
    // the press. A drag without direction leaves two points, too few for a shape.
    if (auto side = unitOrNothing(turnedLeft(release - press)))
        points.push_back(press + *side * (simd::distance(press, release) / 2));
    return points;
}

std::shared_ptr<DrawableGeometry> SketchEllipseGenerator::drawPreview(SketchInputPoints const& points,
                                                                      double4x4 const& toWorld) const {
    auto drawable = std::make_shared<DrawableGeometry>();
    const float t = sketchPickTolerance();
    auto first = axisEnd(points, sketch_field::FirstAxis);
    auto second = axisEnd(points, sketch_field::SecondAxis);
    // With two points there is no second axis yet, so the first is drawn as a line with an offset
    // dimension; radial lines take over at three.
    if (first && points.points.size() == 2) {
        const double2 c = points.points[0];
        addDimensionPolyline(*drawable, toWorld, {c, *first}, Engine::shared().configuration.sketchColor);
        addOffsetDimension(*drawable, toWorld, c, *first, t);
    }
    if (first && second) {
        // A second axis on the centre makes no ellipse and nothing to dimension.
        if (!ellipse(points)) return drawable;
        const double2 c = points.points[0];
        addRadialLine(*drawable, toWorld, c, *first, t);
        addRadialLine(*drawable, toWorld, c, *second, t);
    }
    // Labels come last, and a field that does not apply yet gives null and is skipped.
    for (int64_t id : {sketch_field::FirstAxis, sketch_field::SecondAxis})
        if (auto label = makeValueLabel(points, toWorld, id)) drawable->append(*label);
    return drawable;
}

}  // namespace zp
