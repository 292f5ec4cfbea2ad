// Arc tool: three points, or a typed radius and sweep whose candidate arc lies
// nearest to the third point; the radius and sweep are dimensioned at the centre.
#include "engine/sketch/sketchcurvegenerators.h"

#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/arcflattening.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/vector2d.h"
#include "engine/engine.h"
#include "engine/sketch/dimensionfigures.h"
#include "engine/sketch/sketchconstants.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace zp {

namespace {

// Slightly below pi, so that a half turn that comes out a rounding error short is still handled
// like one past it in valueField.
constexpr double kHalfTurnShown = 3.1415925343805036;  // pi - 2^-23
// A dot product of unit vectors below this means they point opposite ways, and their sum has no
// usable direction.
constexpr double kOpposite = -0.9999999999999998;

double polar(double2 v) { return std::atan2(v.y, v.x); }

}  // namespace

// Preview, value fields, labels and final geometry all get their arc here, so they agree. Without
// typed values the three points define it; with them, radius and sweep give candidates and a third
// point only picks one.
std::optional<Arc2D> SketchArcGenerator::arc(SketchInputPoints const& input) {
    auto const& p = input.points;
    const std::size_t n = p.size();
    if (n < 2 || simd::distance(p[1], p[0]) < kSketchSamePoint) return std::nullopt;
    if (input.typedValues.empty()) {
        const double2 last = p.back();
        // Two points leave the third on the second: no arc yet.
        if (simd::distance(last, p[1]) < kSketchSamePoint || simd::distance(last, p[0]) < kSketchSamePoint)
            return std::nullopt;
        return Arc2D::arcTrough3Points(p[0], p[1], last);
    }
    std::optional<double> angle, radius;
    // Values typed for any point count, and a later entry for the same field replaces an earlier
    // one.
    for (auto const& [index, entries] : input.typedValues)
        for (SketchTypedValue const& entry : entries) {
            if (entry.fieldId == sketch_field::ArcAngle) angle = entry.value;
            if (entry.fieldId == sketch_field::Radius) radius = entry.value;
        }
    std::vector<Arc2D> candidates;
    if (radius) {
        double2 q = p[1];
        const double chord = simd::distance(q, p[0]);
        // A chord longer than the diameter fits no circle of this radius, so the end is pulled
        // towards the start. From (0, 0) to (10, 0) with radius 3 the chord is cut to 6 and q
        // becomes (6, 0), a half circle.
        if (chord > 2 * *radius + kSketchSamePoint) q = p[0] + (q - p[0]) * (2 * *radius / chord);
        auto direction = unitOrNothing(q - p[0]);
        if (!direction) return std::nullopt;
        // With both values typed, the second point gives only a direction and the end follows from
        // radius and sweep. With the radius alone, the arc runs from the start to q.
        candidates = angle ? Arc2D::arcsStartPointRadiusAngle(p[0], *radius, *angle, *direction)
                           : Arc2D::arcs2PointsAndRadius(p[0], q, *radius);
    } else if (angle) {
        candidates = Arc2D::arcs2PointsAndAngle(p[0], p[1], *angle);
    }
    if (candidates.empty()) return std::nullopt;
    // Until there is a third point nothing can choose a side, so the first candidate is shown.
    if (n != 3) return candidates.front();
    std::optional<std::size_t> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Each candidate is judged by its middle. With middles at (1, 1) and (1, -1) and the third
        // point at (1, 0.5), the distances are 0.5 and 1.5 and the first is taken.
        auto middle = candidates[i].pointAt(0.5);
        if (!middle) continue;
        const double d = simd::distance(*middle, p[2]);
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // Falls back to the first candidate if none could give its middle.
    return candidates[best.value_or(0)];
}

std::shared_ptr<Polyline2D> SketchArcGenerator::previewPolyline(SketchInputPoints const& points) const {
    auto a = arc(points);
    // No arc yet gives an empty polyline, not a null pointer.
    if (!a) return std::make_shared<Polyline2D>(std::vector<double2>{});
    auto const& settings = Engine::shared().configuration;
    return std::make_shared<Polyline2D>(
        arc2DtoPolyline2D(*a, settings.maxMeshChordalError, settings.maxMeshAngleError));
}

bool SketchArcGenerator::hasEnoughPoints(SketchInputPoints const& points) const { return points.points.size() == 3; }

std::shared_ptr<Geometry2D> SketchArcGenerator::makeGeometry(SketchInputPoints const& points) const {
    // arc can already succeed with two points and a typed value, which serves the preview; the
    // curve itself waits for the third point.
    if (points.points.size() < 3) return nullptr;
    auto a = arc(points);
    if (!a) return nullptr;
    return std::make_shared<Arc2D>(*a);
}

std::optional<SketchValueField> SketchArcGenerator::valueField(SketchInputPoints const& points,
                                                               int64_t fieldId) const {
    if (fieldId != sketch_field::Radius && fieldId != sketch_field::ArcAngle) return std::nullopt;
    auto a = arc(points);
    if (!a) return std::nullopt;
    const double t = sketchPickTolerance();
    const double2 c = a->center, s = a->startPoint, e = a->endPoint;
    SketchValueField field = fieldFor(fieldId);
    if (fieldId == sketch_field::Radius) {
        double2 v = unitOrNothing(e - c).value_or(double2{1, 0});
        // Turning the direction to the right half keeps the text from standing on its head. For
        // centre (0, 0) and end (-4, 0), v becomes (1, 0) and the label sits at (-2, 0), moved by
        // t across the line.
        if (v.x < 0) v = -v;
        field.position = (c + e) * 0.5 + turnedLeft(v) * t;
        field.angle = polar(v);
        field.value = a->radius;
        return field;
    }
    const double2 da = unitOrNothing(s - c).value_or(double2{1, 0});
    const double2 db = unitOrNothing(e - c).value_or(double2{1, 0});
    // The sum of the two unit directions halves the angle between them: (1, 0) and (0, 1) give the
    // 45 degree line. Opposite directions cancel out, so a perpendicular stands in.
    double2 m = simd::dot(da, db) < kOpposite ? turnedLeft(db) : da + db;
    m = unitOrNothing(m).value_or(turnedLeft(db));
    const double sweep = a->arcAngle();
    // Past a half turn the sum of both directions points away from the arc.
    if (sweep > kHalfTurnShown) m = -m;
    // 0.3 of the radius is also where drawPreview puts the angular dimension; the extra t sets the
    // label just outside it.
    field.position = c + m * (0.3 * simd::distance(s, c) + t);
    field.angle = polar(m);
    field.value = sweep;
    return field;
}

std::optional<double2> SketchArcGenerator::typedPoint(SketchInputPoints const& points) const {
    if (points.points.size() != 3 || !arc(points)) return std::nullopt;
    return points.points.back();
}

std::optional<double> SketchArcGenerator::setValue(SketchInputPoints const& points, int64_t fieldId,
                                                   double value) const {
    return valueWhenFieldApplies(points, fieldId, value);
}

std::vector<double2> SketchArcGenerator::pointsForDrag(std::shared_ptr<Geometry2D> const&, double2 press,
                                                       double2 release) const {
    std::vector<double2> points{press, release};
    auto candidates = Arc2D::arcs2PointsAndAngle(press, release, std::numbers::pi / 4);
    // If no arc fits, only press and release are returned, which hasEnoughPoints does not accept
    // as complete.
    if (!candidates.empty())
        if (auto middle = candidates.front().pointAt(0.5)) points.push_back(*middle);
    return points;
}

std::shared_ptr<DrawableGeometry> SketchArcGenerator::drawPreview(SketchInputPoints const& points,
                                                                  double4x4 const& toWorld) const {
    auto a = arc(points);
    // An arc of almost no radius has no direction for its radial lines, so nothing is drawn.
    if (!a || simd::distance(a->center, a->endPoint) < kSketchSamePoint) return nullptr;
    const float t = sketchPickTolerance();
    auto drawable = std::make_shared<DrawableGeometry>();
    if (auto label = makeValueLabel(points, toWorld, sketch_field::Radius)) drawable->append(*label);
    addRadialLine(*drawable, toWorld, a->center, a->startPoint, t);
    addRadialLine(*drawable, toWorld, a->center, a->endPoint, t);
    auto da = unitOrNothing(a->startPoint - a->center), db = unitOrNothing(a->endPoint - a->center);
    // The angular dimension needs both directions; without one, the rest of the drawing is still
    // returned.
    if (da && db)
        addAngularDimension(*drawable, toWorld, a->center, *da, *db, 0.3 * simd::distance(a->startPoint, a->center),
                            t);
    if (auto label = makeAngleLabel(points, toWorld, sketch_field::ArcAngle)) drawable->append(*label);
    return drawable;
}

}  // namespace zp
