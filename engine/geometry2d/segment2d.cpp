// The straight segment.
#include "engine/geometry2d/segment2d.h"

#include "engine/geometry2d/pointmap.h"
#include "engine/geometry2d/vector2d.h"

namespace zp {

namespace {
// Length below which projectPointOnSegment stops dividing by the squared length.
constexpr double kShortSegment = 1e-8;
}

std::shared_ptr<std::vector<double2>> Segment2D::flatten() const {
    auto points = std::make_shared<std::vector<double2>>();
    // One NaN or infinite coordinate in either end leaves the list empty, so callers get two
    // points or none.
    if (isFinite(startPoint) && isFinite(endPoint)) *points = {startPoint, endPoint};
    return points;
}

double2 Segment2D::projectPointOnSegment(double2 p) const {
    const double2 d = endPoint - startPoint;
    // Checked before the division below, because dot(d, d) is zero for coincident ends and would
    // turn u into NaN.
    if (simd::length(d) < kShortSegment) return startPoint + (endPoint - startPoint) / 2.0;
    // u is the foot of the perpendicular as a fraction of the segment. From (0, 0) to (10, 0), p =
    // (3, 4) gives 30 / 100 = 0.3 and the point (3, 0); p = (12, 4) gives 1.2 and is clamped to
    // the end.
    const double u = simd::dot(p - startPoint, d) / simd::dot(d, d);
    if (u > 1) return endPoint;
    if (u < 0) return startPoint;
    return startPoint + u * d;
}

std::optional<std::vector<double>> Segment2D::parametersAt(double2 point, double tolerance) const {
    const double2 nearest = projectPointOnSegment(point);
    // Written so that NaN distances or tolerances match nothing.
    if (!(simd::distance(point, nearest) <= tolerance)) return std::vector<double>{};
    const double length = calcCurveLength();
    // A segment without length is all midpoint: the nearest point is at 0.5 in the limit.
    if (!(length > 0)) return std::vector<double>{0.5};
    // Inverts pointAt: a nearest point 3 away from the start of a segment of length 10 gives 0.3.
    return std::vector<double>{simd::distance(nearest, startPoint) / length};
}

bool Segment2D::update(std::shared_ptr<Geometry2D> const& other) {
    // The cast yields null both for a null pointer and for another kind of curve, so in either
    // case this segment stays unchanged.
    auto source = dynamic_cast<Segment2D const*>(other.get());
    if (!source) return false;
    startPoint = source->startPoint;
    endPoint = source->endPoint;
    return true;
}

std::optional<double2> Segment2D::pointAt(double t) const {
    // The negated test also refuses a NaN parameter.
    if (!(t >= 0 && t <= 1)) return std::nullopt;
    return finiteOrNothing(startPoint + t * (endPoint - startPoint));
}

std::shared_ptr<std::vector<KeyPoint>> Segment2D::keyPoints() const {
    auto list = std::make_shared<std::vector<KeyPoint>>();
    // Coincident or non-finite ends give no direction, and then no normal either.
    const auto direction = unitOrNothing(endPoint - startPoint);
    const auto normal = direction ? std::optional(turnedLeft(*direction)) : std::nullopt;
    appendKeyPoint(*list, KeyPoint::Kind::StartPoint, startPoint, direction, normal);
    appendKeyPoint(*list, KeyPoint::Kind::MidPoint, startPoint + (endPoint - startPoint) / 2.0, std::nullopt, normal);
    appendKeyPoint(*list, KeyPoint::Kind::EndPoint, endPoint, direction, normal);
    return list;
}

std::shared_ptr<Geometry2D> Segment2D::reversedGeometry() const {
    // Copying the whole object first keeps the inherited fields; only the ends change places.
    auto reversed = std::make_shared<Segment2D>(*this);
    std::swap(reversed->startPoint, reversed->endPoint);
    return reversed;
}

void Segment2D::applyPointMap(PointMap const& map) {
    // Mapping the ends alone is exact only for maps that keep straight lines straight.
    startPoint = map.position(startPoint);
    endPoint = map.position(endPoint);
}

}  // namespace zp
