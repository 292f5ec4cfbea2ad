// Free curve operations: distinct parameters, line and circle intersections, the
// nearest point between 3D lines, subtraction for trimming, arc flattening counts
// and sampled bounding boxes.
#include "tests/engine/geometry2d/curvetesting.h"

#include "engine/geometry2d/arcflattening.h"
#include "engine/geometry2d/boundingbox2d.h"
#include "engine/geometry2d/intersection2d.h"
#include "engine/geometry2d/subtraction2d.h"

#include <cmath>
#include <numbers>

using namespace zp;
using namespace zp::test;

namespace {
constexpr double pi = std::numbers::pi;

// The results carry rounding: onUnitCircle(90) has an x near 6e-17 instead of 0. Points built here
// are therefore compared with isNear and not with ==.
double2 onUnitCircle(double degrees) {
    const double a = degrees * pi / 180;
    return {std::cos(a), std::sin(a)};
}

// Checks one piece left over by a subtraction. The ASSERT for a wrong class returns from this
// helper alone, so the calling test goes on with its next check.
void expectArc(std::shared_ptr<Geometry2D> const& piece, double2 center, double2 start, double2 end) {
    auto arc = std::dynamic_pointer_cast<Arc2D>(piece);
    ASSERT_TRUE(arc);
    EXPECT_TRUE(isNear(arc->center, center));
    EXPECT_TRUE(isNear(arc->startPoint, start));
    EXPECT_TRUE(isNear(arc->endPoint, end));
    // The radius is taken from the expected points, so callers need not pass it. For center (0, 0)
    // and a start on the unit circle it must be 1.
    EXPECT_NEAR(arc->radius, simd::distance(center, start), 1e-12);
    // A piece is a new curve: it carries the default id and neither flag, even when the arc taken
    // away was itself reversed.
    EXPECT_EQ(arc->zephanId, ZephanId());
    EXPECT_FALSE(arc->isConstruction || arc->isReversed);
}
}  // namespace

// The rows fix four rules. The input order stays, so 0.5 comes before 0.25 in the answer. A value
// is compared with all those already kept and not just the one before it: 0.25 + 1e-7 is dropped
// although 0.5 lies between. The limit of 2^-23 is strict, so a gap of exactly that size keeps
// both values. NaN is left out altogether.
TEST(CurveOperations, DistinctElementsKeepTheFirstOfNearEqualValues) {
    struct Case {
        std::vector<double> values, expected;
    } cases[] = {
        {{0.5, 0.5 + 1e-8, 0.25}, {0.5, 0.25}},
        {{0.25, 0.5, 0.25 + 1e-7}, {0.25, 0.5}},
        {{0.0, 1.1920928955078125e-7}, {0.0, 1.1920928955078125e-7}},  // exactly 2^-23 apart is distinct
        {{}, {}},
        {{std::nan(""), 0.3}, {0.3}},
    };
    // Vectors compare exactly here, so the kept value must be the first one itself. An average of
    // 0.5 and 0.5 + 1e-8 would fail.
    for (const auto& c : cases) EXPECT_EQ(getDistinctElements(c.values), c.expected);
}

// A line is a point and a direction, not two points. In the first row the second line passes (2,
// 1) along (0, 1), which is x = 2, and meets the x axis at (2, 0). Directions are used at their
// given length: two perpendicular ones of length 1e-5 have a cross product of 1e-10, under the
// 1e-8 limit, and count as parallel.
TEST(CurveOperations, LineIntersections) {
    struct Case {
        Line2D a, b;
        std::optional<double2> expected;
    } cases[] = {
        {Line2D({0, 0}, {1, 0}), Line2D({2, 1}, {0, 1}), double2{2, 0}},
        {Line2D({0, 0}, {1, 1}), Line2D({0, 2}, {1, -1}), double2{1, 1}},
        {Line2D({0, 0}, {1, 0}), Line2D({0, 1}, {2, 0}), std::nullopt},
        {Line2D({0, 0}, {0, 0}), Line2D({0, 1}, {1, 0}), std::nullopt},  // no direction
        {Line2D({0, 0}, {1e-5, 0}), Line2D({0, 1}, {0, 1e-5}), std::nullopt},  // unnormalised: below 1e-8
    };
    for (const auto& c : cases) {
        auto point = intersectLine2DLine2D(c.a, c.b);
        // Both sides must agree on whether there is a point before either is read; the check of
        // *c.expected below relies on it.
        ASSERT_EQ(point.has_value(), c.expected.has_value());
        if (point) {
            EXPECT_TRUE(isNear(*point, *c.expected));
        }
    }
}

// Parameters are fractions of the circle's full turn. Unit circles around (0, 0) and (1, 0) cross
// at x = 0.5, at 300° and 60°, which gives 300/360 = 5/6 and 60/360 = 1/6. On the reversed circle
// each value t becomes 1 - t, so the pair reads 1/6, 5/6 and the two points keep their order. A
// touch gives one parameter, not two equal ones. Circles that miss each other and circles that
// coincide both answer with no list, so a caller cannot tell these cases apart by the result.
TEST(CurveOperations, CircleMeetsTheArcsWholeCircle) {
    // The flag is set after construction, so this circle has to exist before the table that copies
    // it.
    Circle2D reversedUnit({0, 0}, 1);
    reversedUnit.isReversed = true;
    struct Case {
        std::string name;
        Circle2D circle;
        Arc2D arc;
        std::optional<std::vector<double>> expected;
    } cases[] = {
        {"crossing", Circle2D({0, 0}, 1), Arc2D({1, 0}, 1, {2, 0}, {1, 1}), std::vector{5.0 / 6, 1.0 / 6}},
        {"crossing, reversed circle", reversedUnit, Arc2D({1, 0}, 1, {2, 0}, {1, 1}), std::vector{1.0 / 6, 5.0 / 6}},
        // The arc's extent does not matter: only its circle does.
        {"arc elsewhere on its circle", Circle2D({0, 0}, 1), Arc2D({1, 0}, 1, {1, -1}, {2, 0}), std::vector{5.0 / 6, 1.0 / 6}},
        {"touching from outside", Circle2D({0, 0}, 1), Arc2D({2, 0}, 1, {3, 0}, {2, 1}), std::vector{0.0}},
        {"touching from inside", Circle2D({0, 0}, 2), Arc2D({1, 0}, 1, {2, 0}, {1, 1}), std::vector{0.0}},
        // Rounding puts a² a hair above r1² here; the touch must not become NaN.
        {"touching with rounding", Circle2D({0, 0}, 0.1), Arc2D({1.4000000000000001, 0}, 1.3, {2.7, 0}, {1.4, 1.3}),
         std::vector{0.0}},
        {"apart", Circle2D({0, 0}, 1), Arc2D({3, 0}, 1, {4, 0}, {3, 1}), std::nullopt},
        {"nested", Circle2D({0, 0}, 3), Arc2D({0.5, 0}, 1, {1.5, 0}, {0.5, 1}), std::nullopt},
        {"same circle", Circle2D({0, 0}, 1), Arc2D({0, 0}, 1, {1, 0}, {0, 1}), std::nullopt},
        {"concentric", Circle2D({0, 0}, 1), Arc2D({0, 0}, 2, {2, 0}, {0, 2}), std::nullopt},
        {"not finite", Circle2D({0, 0}, std::nan("")), Arc2D({1, 0}, 1, {2, 0}, {1, 1}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parameters = intersectCircle2DArc2D(c.circle, c.arc);
        // No intersection is an absent list, not an empty one, so presence is compared first and
        // size afterwards.
        ASSERT_EQ(parameters.has_value(), c.expected.has_value());
        if (!parameters) continue;
        // The sizes must match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(parameters->size(), c.expected->size());
        for (std::size_t i = 0; i < parameters->size(); ++i) EXPECT_NEAR((*parameters)[i], (*c.expected)[i], 1e-12);
    }
}

// The answer lies on the first line, at the place closest to the second. In the second row the
// other line is x = 2, y = 3, so the result is (2, 0, 0) and not (2, 3, 0). It also lies behind
// the start point (5, 0, 0), which shows that the lines run on in both directions. Parallel lines
// have no single nearest point, whether their directions agree or oppose, and a zero direction is
// treated the same way.
TEST(CurveOperations, NearestPointBetween3DLines) {
    struct Case {
        double3 p1, d1, p2, d2;
        std::optional<double3> expected;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 0, 1}, double3{0, 0, 0}},
        {{5, 0, 0}, {1, 0, 0}, {2, 3, -1}, {0, 0, 1}, double3{2, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, std::nullopt},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, std::nullopt},
        {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, std::nullopt},  // no directions at all
    };
    for (const auto& c : cases) {
        auto point = nearestPointOnLineFromAnotherLine(c.p1, c.d1, c.p2, c.d2);
        ASSERT_EQ(point.has_value(), c.expected.has_value());
        if (!point) continue;
        EXPECT_NEAR(point->x, c.expected->x, 1e-12);
        EXPECT_NEAR(point->y, c.expected->y, 1e-12);
        EXPECT_NEAR(point->z, c.expected->z, 1e-12);
    }
}

// Taking 3..5 out of 0..10 leaves 0..3 and 5..10, listed in the direction of the original segment.
// The removed segment may run either way with the same result. Where a cut falls on an end, the
// zero-length piece is dropped, so removing 0..5 leaves one piece and removing everything leaves
// none.
TEST(CurveOperations, SubtractSegmentFromSegment) {
    auto segment = std::make_shared<Segment2D>(double2{0, 0}, double2{10, 0});
    // Flag and id are set to non-default values so that the checks on the pieces mean something:
    // with the defaults they would pass even if both were copied over.
    segment->isConstruction = true;
    segment->zephanId = {1, 2, 3};
    struct Case {
        double2 r0, r1;
        std::vector<std::pair<double2, double2>> pieces;
    } cases[] = {
        {{3, 0}, {5, 0}, {{{0, 0}, {3, 0}}, {{5, 0}, {10, 0}}}},
        {{5, 0}, {3, 0}, {{{0, 0}, {3, 0}}, {{5, 0}, {10, 0}}}},
        {{0, 0}, {5, 0}, {{{5, 0}, {10, 0}}}},
        {{5, 0}, {10, 0}, {{{0, 0}, {5, 0}}}},
        {{0, 0}, {10, 0}, {}},
        {{10, 0}, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r0.x);
        auto pieces = subtractSegment2DFromSegment2D(segment, std::make_shared<Segment2D>(c.r0, c.r1));
        // The count is asserted before the loop, since pieces[i] and c.pieces[i] are read in
        // parallel.
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            auto piece = std::dynamic_pointer_cast<Segment2D>(pieces[i]);
            ASSERT_TRUE(piece);
            // Ends are compared without a tolerance: the cut points must be exactly the ends of
            // the removed segment.
            EXPECT_EQ(piece->startPoint, c.pieces[i].first);
            EXPECT_EQ(piece->endPoint, c.pieces[i].second);
            EXPECT_EQ(piece->zephanId, ZephanId());
            EXPECT_FALSE(piece->isConstruction);
        }
    }
    // A missing operand gives an empty list, the same answer as a removal of the whole segment.
    EXPECT_TRUE(subtractSegment2DFromSegment2D(segment, nullptr).empty());
    EXPECT_TRUE(subtractSegment2DFromSegment2D(nullptr, segment).empty());
}

// Arcs run counter-clockwise from start to end. Taken literally, the backwards arc from 60° to 30°
// would sweep 330°, yet it must give the same two pieces as 30° to 60°: what counts is where its
// two ends fall on the arc being cut.
TEST(CurveOperations, SubtractArcFromArc) {
    auto quarter = std::make_shared<Arc2D>(double2{0, 0}, 1, onUnitCircle(0), onUnitCircle(90));
    for (bool removedBackwards : {false, true}) {
        SCOPED_TRACE(removedBackwards);
        auto removed = removedBackwards ? std::make_shared<Arc2D>(double2{0, 0}, 1, onUnitCircle(60), onUnitCircle(30))
                                        : std::make_shared<Arc2D>(double2{0, 0}, 1, onUnitCircle(30), onUnitCircle(60));
        auto pieces = subtractArc2DFromArc2D(quarter, removed);
        ASSERT_EQ(pieces.size(), 2u);
        expectArc(pieces[0], {0, 0}, onUnitCircle(0), onUnitCircle(30));
        expectArc(pieces[1], {0, 0}, onUnitCircle(60), onUnitCircle(90));
    }
    // Removing from the start leaves only the tail; an arc across 0° splits the same way.
    auto head = subtractArc2DFromArc2D(quarter, std::make_shared<Arc2D>(double2{0, 0}, 1, onUnitCircle(0), onUnitCircle(45)));
    // The piece before the cut would run from 0° to 0° and is left out, just as with segments.
    ASSERT_EQ(head.size(), 1u);
    expectArc(head[0], {0, 0}, onUnitCircle(45), onUnitCircle(90));
    // The angle falls from 360° to 0° inside this arc, so sorting the cut points by plain angle
    // would put 10° before 350°. Measured from the start at 300° they lie 50° and 70° along the
    // 120° sweep, which gives the right order.
    auto acrossZero = std::make_shared<Arc2D>(double2{0, 0}, 1, onUnitCircle(300), onUnitCircle(60));
    auto split = subtractArc2DFromArc2D(acrossZero, std::make_shared<Arc2D>(double2{0, 0}, 1, onUnitCircle(350), onUnitCircle(10)));
    ASSERT_EQ(split.size(), 2u);
    expectArc(split[0], {0, 0}, onUnitCircle(300), onUnitCircle(350));
    expectArc(split[1], {0, 0}, onUnitCircle(10), onUnitCircle(60));
    EXPECT_TRUE(subtractArc2DFromArc2D(quarter, nullptr).empty());
}

// A circle has no ends, so removing one arc leaves a single piece, from the end of the removed arc
// round to its start.
TEST(CurveOperations, SubtractArcFromCircle) {
    auto circle = std::make_shared<Circle2D>(double2{0, 0}, 1);
    auto pieces = subtractArc2DFromCircle2D(circle, std::make_shared<Arc2D>(double2{0, 0}, 1, double2{1, 0}, double2{0, 1}));
    ASSERT_EQ(pieces.size(), 1u);
    expectArc(pieces[0], {0, 0}, {0, 1}, {1, 0});
    // The quarter removed is π/2, so the rest must turn through 2π - π/2 = 3π/2. The long way
    // round is meant, not the short one between the same points.
    EXPECT_NEAR(std::dynamic_pointer_cast<Arc2D>(pieces[0])->arcAngle(), 3 * pi / 2, 1e-12);

    // A reversed arc covers the other side: the rest runs from its start to its end.
    auto reversed = std::make_shared<Arc2D>(double2{0, 0}, 1, double2{1, 0}, double2{0, 1});
    reversed->isReversed = true;
    pieces = subtractArc2DFromCircle2D(circle, reversed);
    ASSERT_EQ(pieces.size(), 1u);
    expectArc(pieces[0], {0, 0}, {1, 0}, {0, 1});

    // An arc that is not on the circle leaves the whole turn from polar angle 0.
    pieces = subtractArc2DFromCircle2D(circle, std::make_shared<Arc2D>(double2{5, 0}, 1, double2{6, 0}, double2{5, 1}));
    ASSERT_EQ(pieces.size(), 1u);
    auto whole = std::dynamic_pointer_cast<Arc2D>(pieces[0]);
    // The full turn is held as an arc whose start and end are the same point, the center plus
    // (radius, 0).
    EXPECT_TRUE(isNear(whole->startPoint, {1, 0}));
    EXPECT_TRUE(isNear(whole->endPoint, {1, 0}));
    EXPECT_TRUE(subtractArc2DFromCircle2D(nullptr, reversed).empty());
}

// The step is the smaller of the chord step 2·acos(1 - tolerance / radius) and the angle limit;
// the arc is cut into that many steps rounded up, plus one point. For radius 1 and tolerance
// 0.0001 the step is about 0.02828, so π/2 needs 55.5, rounded to 56 steps and 57 points. For
// radius 0.01 the chord step is about 0.283, wider than π/30, so the limit wins with 15 steps and
// 16 points. Zero, negative or NaN limits are ignored, and with neither usable the step is π/8.
TEST(CurveOperations, ArcFlatteningStepCounts) {
    struct Case {
        std::string name;
        double radius, tolerance, maxAngle;
        std::size_t points;
    } cases[] = {
        {"chord rule wins", 1, 0.0001, pi / 30, 57},
        {"angle limit wins", 0.01, 0.0001, pi / 30, 16},
        {"coarse tolerance", 1, 0.01, 1, 7},
        {"tolerance larger than the radius", 1, 5, 1, 3},           // step = 2·acos(-1) = 2π, limited to 1
        {"no tolerances at all", 1, 0, 0, 5},                       // π/8 steps
        {"negative angle", 1, 0, -1, 5},
        {"angle not a number", 1, 0.01, std::nan(""), 7},           // ignored: the chord rule alone
        {"tiny angle is capped", 1, 0.0001, 1e-12, kMaxArcFlatteningSteps + 1},
        {"radius too small", 1e-9, 0.0001, pi / 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Arc2D quarter({0, 0}, c.radius, {c.radius, 0}, {0, c.radius});
        auto points = arc2DtoPolyline2D(quarter, c.tolerance, c.maxAngle);
        // The list is present even for the radius that is too small; it is then empty. Callers can
        // tell this from a missing list.
        ASSERT_TRUE(points);
        EXPECT_EQ(points->size(), c.points);
        // front() and back() must not be called on the empty list of the last row.
        if (points->empty()) continue;
        EXPECT_TRUE(isNear(points->front(), {c.radius, 0}, 1e-12));
        EXPECT_TRUE(isNear(points->back(), {0, c.radius}, 1e-12));
    }
    // A NaN point or an infinite radius also gives a present but empty list.
    EXPECT_TRUE(arc2DtoPolyline2D(Arc2D({0, 0}, 1, {std::nan(""), 0}, {0, 1}), 0.01, 1)->empty());
    EXPECT_TRUE(arc2DtoPolyline2D(Arc2D({0, 0}, INFINITY, {1, 0}, {0, 1}), 0.01, 1)->empty());
}

// The same chord step of about 0.02828 goes into 2π 222.1 times, so there are 223 steps and 224
// points. The last point repeats the first to close the outline.
TEST(CurveOperations, CircleFlatteningStartsAndEndsAtTheLeftmostPoint) {
    // Two of the centers lie off the origin, so a center left out of the calculation would show.
    for (double2 center : {double2{0, 0}, double2{1, 1}, double2{-3.7, 12.25}}) {
        auto points = circle2DtoPolyline2D(Circle2D(center, 1), 0.0001, pi / 30);
        ASSERT_EQ(points->size(), 224u);
        EXPECT_TRUE(isNear(points->front(), center + double2{-1, 0}, 1e-12));
        EXPECT_TRUE(isNear(points->back(), center + double2{-1, 0}, 1e-12));
        // The points lie on the circle itself and the chords fall inside it. With 223 steps the
        // gap in the middle of a chord is 1 - cos(π/223), about 0.0000992, just under the
        // tolerance of 0.0001.
        for (const auto& p : *points) EXPECT_NEAR(simd::distance(p, center), 1, 1e-12);
        EXPECT_LT((*points)[1].y, center.y);  // counter-clockwise: down first
    }
}

// The last argument counts steps, so n gives n + 1 samples. With n = 4 the half circle is sampled
// at 0°, 45°, 90°, 135° and 180°, and the sample at 90° reaches the true top. The box covers
// samples, not the curve: with n = 3 the highest would be sin 60°, about 0.866.
TEST(CurveOperations, SampledBoundingBox) {
    const Arc2D half({0, 0}, 1, {1, 0}, {-1, 0});
    auto [low, high] = computeGeometryBoundingBox(half, 0, 1, 4);
    EXPECT_TRUE(isNear(low, {-1, 0}));
    EXPECT_TRUE(isNear(high, {1, 1}));
    auto [lowPart, highPart] = computeGeometryBoundingBox(Segment2D({0, 0}, {4, 2}), 0.25, 0.5, 1);
    // The range 0.25 to 0.5 of the segment to (4, 2) runs from (1, 0.5) to (2, 1).
    EXPECT_TRUE(isNear(lowPart, {1, 0.5}));
    EXPECT_TRUE(isNear(highPart, {2, 1}));
    // One sample at t0 for n = 0; an empty box for negative n or a range off the curve.
    auto [one, same] = computeGeometryBoundingBox(Segment2D({0, 0}, {4, 2}), 0.5, 1, 0);
    EXPECT_EQ(one, double2(2, 1));
    EXPECT_EQ(same, double2(2, 1));
    // The second range fails because parameters 2 to 3 lie beyond the curve and yield no points.
    for (auto [t0, t1, n] : {std::tuple{0.0, 1.0, -1}, std::tuple{2.0, 3.0, 4}}) {
        auto [emptyLow, emptyHigh] = computeGeometryBoundingBox(half, t0, t1, n);
        // The empty box is turned inside out, low at plus and high at minus infinity. Extending it
        // by a first point with min and max then gives exactly that point.
        EXPECT_TRUE(std::isinf(emptyLow.x) && emptyLow.x > 0);
        EXPECT_TRUE(std::isinf(emptyHigh.y) && emptyHigh.y < 0);
    }
}
