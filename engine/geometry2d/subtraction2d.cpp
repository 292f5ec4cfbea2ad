// Segment, arc and circle subtraction for trimming.
#include "engine/geometry2d/subtraction2d.h"

#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/geometry2d/vector2d.h"

#include <cmath>

namespace zp {

namespace {
// Ends closer than this count as the same point, so no sliver is kept between them.
constexpr double kCoincident = 1e-8;
constexpr double kSameRadius = 1.1920928955078125e-7;

// Written so that NaN distances keep no piece.
bool isApart(double2 p, double2 q) { return simd::distance(p, q) >= kCoincident; }
}  // namespace

// Orders the ends of the removed piece along the segment, then keeps what lies before the first
// and after the second. The removed piece must lie on the segment, since its ends are sorted but
// not clipped.
std::vector<std::shared_ptr<Geometry2D>> subtractSegment2DFromSegment2D(std::shared_ptr<Segment2D> const& segment,
                                                                       std::shared_ptr<Segment2D> const& removed) {
    std::vector<std::shared_ptr<Geometry2D>> pieces;
    // A null input gives the same empty list as a segment that is removed whole.
    if (!segment || !removed) return pieces;
    const double2 s0 = segment->startPoint, s1 = segment->endPoint;
    const double2 r0 = removed->startPoint, r1 = removed->endPoint;
    // The removed piece may run against the segment. On a segment from 0 to 10 with 7 to 3
    // removed, s0 is 7 from r0 and 3 from r1, so near is 3, far is 7, and 0 to 3 and 7 to 10
    // remain.
    const bool endIsNearer = simd::distance(s0, r0) > simd::distance(s0, r1);
    const double2 near = endIsNearer ? r1 : r0;
    const double2 far = endIsNearer ? r0 : r1;
    if (isApart(s0, near)) pieces.push_back(std::make_shared<Segment2D>(s0, near));
    // Built from far to s1, so both pieces keep the direction of the original segment.
    if (isApart(s1, far)) pieces.push_back(std::make_shared<Segment2D>(far, s1));
    return pieces;
}

std::vector<std::shared_ptr<Geometry2D>> subtractArc2DFromArc2D(std::shared_ptr<Arc2D> const& arc,
                                                               std::shared_ptr<Arc2D> const& removed) {
    std::vector<std::shared_ptr<Geometry2D>> pieces;
    if (!arc || !removed) return pieces;
    const double2 c = arc->center;
    const double2 a0 = arc->startPoint, a1 = arc->endPoint;
    const double2 r0 = removed->startPoint, r1 = removed->endPoint;
    // Distance from a0 cannot order points on an arc of more than half a turn, so angles swept
    // from a0 are compared instead. For an arc from 0° to 180° with 60° to 120° removed, they are
    // 120° and 60°, and the pieces are 0° to 60° and 120° to 180°.
    const double toRemovedEnd = counterClockwiseAngle(a0 - c, r1 - c);
    const double toRemovedStart = counterClockwiseAngle(a0 - c, r0 - c);
    // Going counter-clockwise from a0, whichever end of the removed arc comes first is cut first.
    const bool endComesFirst = toRemovedStart > toRemovedEnd;
    const double2 near = endComesFirst ? r1 : r0;
    const double2 far = endComesFirst ? r0 : r1;
    if (isApart(a0, near)) pieces.push_back(std::make_shared<Arc2D>(c, simd::distance(c, a0), a0, near));
    // Each piece measures its radius from its own start point, here far, so that the two agree.
    if (isApart(a1, far)) pieces.push_back(std::make_shared<Arc2D>(c, simd::distance(c, far), far, a1));
    return pieces;
}

std::vector<std::shared_ptr<Geometry2D>> subtractArc2DFromCircle2D(std::shared_ptr<Circle2D> const& circle,
                                                                  std::shared_ptr<Arc2D> const& removed) {
    std::vector<std::shared_ptr<Geometry2D>> pieces;
    if (!circle || !removed) return pieces;
    // Both the centre and the radius must match; an arc of equal radius around another centre
    // takes nothing away.
    const bool onCircle = simd::distance(circle->center, removed->center) < kCoincident &&
                          std::abs(circle->radius - removed->radius) <= kSameRadius;
    if (onCircle) {
        // The rest runs from where the removed arc ends (in its own orientation) back to where it starts.
        const double2 p = removed->isReversed ? removed->startPoint : removed->endPoint;
        const double2 q = removed->isReversed ? removed->endPoint : removed->startPoint;
        // With a quarter from 0° to 90° removed and isReversed false, p is at 90° and q at 0°,
        // leaving the 270° arc between them.
        pieces.push_back(std::make_shared<Arc2D>(removed->center, simd::distance(removed->center, p), p, q));
        return pieces;
    }
    // Nothing is cut here, yet the result is still an Arc2D, with its ends taken at 0 and a full
    // turn.
    const double2 first = pointOnCircle(*circle, 0);
    const double2 last = pointOnCircle(*circle, kTwoPi);
    pieces.push_back(std::make_shared<Arc2D>(circle->center, simd::distance(circle->center, first), first, last));
    return pieces;
}

}  // namespace zp
