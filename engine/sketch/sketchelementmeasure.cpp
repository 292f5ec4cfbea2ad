// The info-bar measurements of one or two selected sketch curves: a circle's
// diameter, an arc's radius, a segment's length, and the angle or distance of two segments.
#include "engine/formatter.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/localization.h"
#include "engine/sketch/sketchelement.h"

#include <cmath>
#include <string>

namespace zp {

namespace {

using Localization::textKey;

// The key's "{}" replaced by the value; the value alone is what gets copied.
GeometryInfo measurement(std::string const& key, std::string const& value) {
    std::string sentence = Localization::localized(key);
    if (auto at = sentence.find("{}"); at != std::string::npos) sentence.replace(at, 2, value);
    return GeometryInfo{sentence, std::nullopt, value};
}

// Distance between two parallel lines through p1 and p2 with the unit direction u.
double distanceBetweenParallelLines(double3 p1, double3 p2, double3 u) {
    const double3 d = p2 - p1;
    return simd::length(d - u * simd::dot(d, u));
}

}  // namespace

std::optional<GeometryInfo> SketchElement::measureCurve(ZephanId const& id) const {
    auto curve = geometryWithId(id);
    if (!curve) return std::nullopt;
    if (auto circle = std::dynamic_pointer_cast<Circle2D>(curve))
        return measurement(textKey("Circle : diameter {}"), Formatter::formatLengthFromMeters(2 * circle->radius));
    if (auto arc = std::dynamic_pointer_cast<Arc2D>(curve))
        return measurement(textKey("Arc : radius {}"), Formatter::formatLengthFromMeters(arc->radius));
    if (auto segment = std::dynamic_pointer_cast<Segment2D>(curve))
        return measurement(textKey("Segment : {}"),
                           Formatter::formatLengthFromMeters(simd::distance(segment->startPoint, segment->endPoint)));
    return std::nullopt;
}

std::optional<GeometryInfo> SketchElement::measureCurves(ZephanId const& first, ZephanId const& second) const {
    auto a = std::dynamic_pointer_cast<Segment2D>(geometryWithId(first));
    auto b = std::dynamic_pointer_cast<Segment2D>(geometryWithId(second));
    if (!a || !b) return std::nullopt;
    const double2 A = a->endPoint - a->startPoint;
    const double2 B = b->endPoint - b->startPoint;
    const double lengths = simd::length(A) * simd::length(B);
    if (lengths == 0) return std::nullopt;
    const double c = simd::dot(A, B) / lengths;
    if (c > -1 && c < 1)
        return measurement(textKey("Segments angle {}"), Formatter::formatAngleFromRadians(std::acos(c)));
    auto in3D = [](double2 p) { return double3{p.x, p.y, 0}; };
    const double3 u = simd::normalize(in3D(b->startPoint - b->endPoint));
    const double distance = distanceBetweenParallelLines(in3D(a->startPoint), in3D(b->startPoint), u);
    return measurement(textKey("Parallel segments : distance {}"), Formatter::formatLengthFromMeters(distance));
}

}  // namespace zp
