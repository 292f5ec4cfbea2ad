// The polyline: arc-length evaluation, segments, key points and the rectangle.
#include "engine/geometry2d/polyline2d.h"

#include "engine/geometry2d/pointmap.h"
#include "engine/geometry2d/vector2d.h"

#include <algorithm>

namespace zp {

Polyline2D::Polyline2D(std::shared_ptr<std::vector<double2>> const& source)
    : points(std::make_shared<std::vector<double2>>(source ? *source : std::vector<double2>{})) {}

Polyline2D::Polyline2D(std::vector<double2> source) : points(std::make_shared<std::vector<double2>>(std::move(source))) {}

// The list is copied, not shared, so that reversing or mapping a copy in place leaves the
// original's points alone.
Polyline2D::Polyline2D(Polyline2D const& other)
    : Geometry2D(other), points(std::make_shared<std::vector<double2>>(*other.points)) {}

Polyline2D& Polyline2D::operator=(Polyline2D const& other) {
    if (this != &other) {
        Geometry2D::operator=(other);
        // A new list replaces the old one, so whoever still holds the old pointer keeps the old
        // points.
        points = std::make_shared<std::vector<double2>>(*other.points);
    }
    return *this;
}

// A single non-finite point empties the whole result, so callers get either the complete chain or
// no points.
std::shared_ptr<std::vector<double2>> Polyline2D::flatten() const {
    if (!std::all_of(points->begin(), points->end(), [](double2 p) { return isFinite(p); }))
        return std::make_shared<std::vector<double2>>();
    return std::make_shared<std::vector<double2>>(*points);
}

std::vector<Segment2D> Polyline2D::getSegments() const {
    std::vector<Segment2D> segments;
    for (std::size_t i = 1; i < points->size(); ++i) {
        Segment2D segment((*points)[i - 1], (*points)[i]);
        segment.isConstruction = isConstruction;
        segments.push_back(segment);
    }
    return segments;
}

// Finds the segment in which the share t of the total length falls, then rescales t to that
// segment. For (0,0), (1,0), (1,3) the running lengths are 1 and 4. With t = 0.5 the first segment
// ends at 0.25, so the second is taken, with local parameter (0.5 - 0.25) / (3 / 4) = 1/3.
std::optional<double2> Polyline2D::pointAt(double t) const {
    // The negated test also refuses a t that is not a number.
    if (!(t >= 0 && t <= 1)) return std::nullopt;
    const auto segments = getSegments();
    if (segments.empty()) return std::nullopt;
    std::vector<double> cumulative;
    double total = 0;
    for (const auto& segment : segments) {
        total += simd::distance(segment.startPoint, segment.endPoint);
        cumulative.push_back(total);
    }
    // A chain without length is all first point.
    if (!(total > 0)) return finiteOrNothing(segments.front().startPoint);
    // Rounding may put the local parameter a hair outside [0, 1]; a piece without
    // length answers its start instead of dividing by zero.
    auto localPoint = [&](std::size_t i, double start) {
        const double length = cumulative[i] - (i == 0 ? 0 : cumulative[i - 1]);
        const double local = length > 0 ? std::clamp((t - start) / (length / total), 0.0, 1.0) : 0.0;
        return segments[i].pointAt(local);
    };
    // The comparison is strict, so a t exactly on the first joint goes to the start of the second
    // segment. At later joints the loop's >= picks the segment that ends there.
    if (segments.size() == 1 || t < cumulative[0] / total) return localPoint(0, 0);
    for (std::size_t i = 1; i < segments.size(); ++i)
        if (cumulative[i] / total >= t) return localPoint(i, cumulative[i - 1] / total);
    // The last running length equals the total, so with a finite total the loop has answered by
    // its final turn. This line serves a total that overflowed to infinity, where the quotient is
    // not a number and the comparison fails.
    const std::size_t last = segments.size() - 1;
    return localPoint(last, cumulative[last - 1] / total);
}

// Offers the start, the middle of each segment and the end, in that order: 4 points give 1 + 3 + 1
// entries. A segment without a direction has no normal either.
std::shared_ptr<std::vector<KeyPoint>> Polyline2D::keyPoints() const {
    auto list = std::make_shared<std::vector<KeyPoint>>();
    const auto& p = *points;
    if (p.size() < 2) return list;
    // Reads point i + 1, so i may be at most size - 2; the size check above makes index 0 valid.
    auto directionOf = [&](std::size_t i) { return unitOrNothing(p[i + 1] - p[i]); };
    auto normalOf = [&](std::size_t i) {
        auto d = directionOf(i);
        return d ? std::optional(turnedLeft(*d)) : std::nullopt;
    };
    appendKeyPoint(*list, KeyPoint::Kind::StartPoint, p[0], directionOf(0), normalOf(0));
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        appendKeyPoint(*list, KeyPoint::Kind::MidPoint, p[i] + (p[i + 1] - p[i]) / 2.0, directionOf(i), normalOf(i));
    // No segment starts at the last point, so the end takes the direction of the segment that
    // arrives there.
    const std::size_t last = p.size() - 2;
    appendKeyPoint(*list, KeyPoint::Kind::EndPoint, p.back(), directionOf(last), normalOf(last));
    return list;
}

std::optional<Polyline2D> Polyline2D::polylineFromRectangle(double2 a, double2 b) {
    // Written so that non-finite corners are refused too.
    if (!(simd::distance(a, b) >= 1e-8) || !isFinite(a) || !isFinite(b)) return std::nullopt;
    // The first corner is repeated to close the chain: (0,0) and (2,1) give (0,0), (0,1), (2,1),
    // (2,0), (0,0).
    return Polyline2D(std::vector<double2>{a, {a.x, b.y}, b, {b.x, a.y}, a});
}

std::shared_ptr<Geometry2D> Polyline2D::reversedGeometry() const {
    // The copy constructor gives the new polyline its own list, so the reversal below does not
    // touch this one.
    auto reversed = std::make_shared<Polyline2D>(*this);
    std::reverse(reversed->points->begin(), reversed->points->end());
    return reversed;
}

void Polyline2D::applyPointMap(PointMap const& map) {
    for (auto& p : *points) p = map.position(p);
}

}  // namespace zp
