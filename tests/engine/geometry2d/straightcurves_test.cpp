// Lines, segments and polylines: arc-length parameters, the rectangle, segment
// parameters within a tolerance, key points, reversal and independent copies.
#include "tests/engine/geometry2d/curvetesting.h"

using namespace zp;
using namespace zp::test;

namespace {
// Checks the straight curve types by comparing evaluated points, key points, reversed data and
// copies with values worked out by hand. The tests build their curves directly and share no state
// beyond what CurveFixture sets up. Many cases sit on a boundary, such as zero-length pieces,
// coincident corners, NaN input and lists with too few points. They also fix which calls answer
// with nothing at all and which with an empty list, a difference callers have to respect.
class StraightCurves : public CurveFixture {};
}  // namespace

TEST_F(StraightCurves, PolylinePointAtFollowsArcLength) {
    // The pieces are 3 and 4 long, 7 in total. Parameter 0.5 is 3.5 along, which is 0.5 into the
    // second piece: (3, 0.5). Parameter 1.5 / 7 is halfway along the first.
    const Polyline2D chain(std::vector<double2>{{0, 0}, {3, 0}, {3, 4}});
    // The repeated vertex makes a piece of length zero exactly at 3 / 7. Dividing by that length
    // would give NaN, yet the answer must still be (3, 0).
    const Polyline2D withEmptyPiece(std::vector<double2>{{0, 0}, {3, 0}, {3, 0}, {3, 4}});
    const Polyline2D single(std::vector<double2>{{1, 1}, {1, 3}});
    struct Case {
        const Polyline2D* polyline;
        double t;
        double2 expected;
    } cases[] = {
        {&chain, 0, {0, 0}},          {&chain, 0.5, {3, 0.5}},          {&chain, 3.0 / 7, {3, 0}},
        {&chain, 1, {3, 4}},          {&chain, 1.5 / 7, {1.5, 0}},      {&withEmptyPiece, 3.0 / 7, {3, 0}},
        {&withEmptyPiece, 0.5, {3, 0.5}}, {&withEmptyPiece, 1, {3, 4}}, {&single, 0.25, {1, 1.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_TRUE(isNear(c.polyline->pointAt(c.t), c.expected, 1e-12));
    }
    // Fewer than two points leave no piece to evaluate, so no point comes back.
    EXPECT_FALSE(Polyline2D(std::vector<double2>{{1, 1}}).pointAt(0.5));
    EXPECT_FALSE(Polyline2D(std::vector<double2>{}).pointAt(0));
}

TEST_F(StraightCurves, RectangleRunsThroughTheCornersInOrderAndCloses) {
    struct Case {
        double2 a, b;
        std::vector<double2> expected;
    } cases[] = {
        {{0, 0}, {2, 1}, {{0, 0}, {0, 1}, {2, 1}, {2, 0}, {0, 0}}},
        {{2, 1}, {0, 0}, {{2, 1}, {2, 0}, {0, 0}, {0, 1}, {2, 1}}},
        {{-1, 3}, {1, -3}, {{-1, 3}, {-1, -3}, {1, -3}, {1, 3}, {-1, 3}}},
    };
    // The path leaves the first corner along y, then follows x, and repeats the first corner at
    // the end. The turning sense therefore depends on the corners given: the first case runs
    // clockwise, the third counterclockwise.
    for (const auto& c : cases) {
        auto rectangle = Polyline2D::polylineFromRectangle(c.a, c.b);
        ASSERT_TRUE(rectangle);
        EXPECT_EQ(*rectangle->points, c.expected);
        EXPECT_EQ(rectangle->zephanId, ZephanId());
        EXPECT_FALSE(rectangle->isConstruction || rectangle->isReversed);
    }
    EXPECT_FALSE(Polyline2D::polylineFromRectangle({1, 1}, {1, 1}));
    // The limit for coincident corners lies between this 5e-9, which is refused, and the 2e-8 on
    // the next line, which is accepted.
    EXPECT_FALSE(Polyline2D::polylineFromRectangle({1, 1}, {1 + 5e-9, 1}));
    EXPECT_TRUE(Polyline2D::polylineFromRectangle({1, 1}, {1 + 2e-8, 1}));  // thin, but not coincident
    // Comparisons with NaN are false, so a plain "distance below the limit" test would let this
    // corner through.
    EXPECT_FALSE(Polyline2D::polylineFromRectangle({0, 0}, {std::nan(""), 1}));
}

TEST_F(StraightCurves, SegmentParametersWithinTolerance) {
    // Parameters are fractions of the length 4, so (1, 0.5) projects to 0.25. It lies exactly 0.5
    // away and is accepted with tolerance 0.5, which makes the limit inclusive. A NaN tolerance
    // accepts nothing, even for a point on the segment.
    const Segment2D segment({0, 0}, {4, 0});
    struct Case {
        double2 point;
        double tolerance;
        std::vector<double> expected;
    } cases[] = {
        {{5, 1}, 2, {1}},       // the clamped end point is about 1.41 away
        {{5, 1}, 1, {}},
        {{-1, 0}, 1, {0}},
        {{1, 0.5}, 0.5, {0.25}},
        {{1, 0.5}, 0.4, {}},
        {{2, 0}, 0, {0.5}},
        {{2, 0}, std::nan(""), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.x);
        auto parameters = segment.parametersAt(c.point, c.tolerance);
        // A segment that is out of reach still returns a list, only an empty one; the lines and
        // polylines below return no list.
        ASSERT_TRUE(parameters);
        ASSERT_EQ(parameters->size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR((*parameters)[i], c.expected[i], 1e-12);
    }
    // Lines and polylines have no parameters to give.
    EXPECT_FALSE(Line2D({0, 0}, {1, 0}).parametersAt({0, 0}, 1));
    EXPECT_FALSE(Polyline2D(std::vector<double2>{{0, 0}, {1, 0}}).parametersAt({0, 0}, 1));
}

TEST_F(StraightCurves, ProjectPointOnSegmentClampsToTheEnds) {
    const Segment2D segment({1, 1}, {3, 1});
    struct Case {
        double2 point, expected;
    } cases[] = {{{2, 5}, {2, 1}}, {{-4, 0}, {1, 1}}, {{9, 9}, {3, 1}}, {{1, 1}, {1, 1}}};
    // The segment covers x from 1 to 3 at y = 1, so x = -4 clamps to the start and x = 9 to the
    // end.
    for (const auto& c : cases) EXPECT_TRUE(isNear(segment.projectPointOnSegment(c.point), c.expected));
    // Too short to have a direction: the midpoint answers.
    EXPECT_TRUE(isNear(Segment2D({0, 0}, {4e-9, 0}).projectPointOnSegment({7, 7}), {2e-9, 0}, 1e-15));
}

TEST_F(StraightCurves, KeyPointsOfSegmentsPolylinesAndLines) {
    using K = KeyPoint::Kind;
    auto segmentPoints = Segment2D({0, 0}, {0, 2}).keyPoints();
    ASSERT_EQ(segmentPoints->size(), 3u);
    EXPECT_EQ((*segmentPoints)[0].kind, K::StartPoint);
    EXPECT_EQ((*segmentPoints)[1].kind, K::MidPoint);
    EXPECT_EQ((*segmentPoints)[2].kind, K::EndPoint);
    EXPECT_TRUE(isNear((*segmentPoints)[1].point, {0, 1}));
    // A segment's midpoint has no tangent, whereas the midpoints of a polyline below do.
    EXPECT_FALSE((*segmentPoints)[1].tangent);
    EXPECT_TRUE(isNear((*segmentPoints)[2].tangent, {0, 1}));
    // The normal is the tangent turned a quarter counterclockwise, (x, y) to (-y, x), so (0, 1)
    // gives (-1, 0).
    EXPECT_TRUE(isNear((*segmentPoints)[2].normal, {-1, 0}));

    // Start, one midpoint per piece, end; the inner vertex (3, 0) is no key point.
    auto chain = Polyline2D(std::vector<double2>{{0, 0}, {3, 0}, {3, 4}}).keyPoints();
    ASSERT_EQ(chain->size(), 4u);
    const K kinds[] = {K::StartPoint, K::MidPoint, K::MidPoint, K::EndPoint};
    const double2 positions[] = {{0, 0}, {1.5, 0}, {3, 2}, {3, 4}};
    // The start takes the direction of the first piece and the end that of the last; each midpoint
    // takes that of its own piece.
    const double2 tangents[] = {{1, 0}, {1, 0}, {0, 1}, {0, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*chain)[i].kind, kinds[i]);
        EXPECT_TRUE(isNear((*chain)[i].point, positions[i]));
        EXPECT_TRUE(isNear((*chain)[i].tangent, tangents[i]));
        EXPECT_TRUE(isNear((*chain)[i].normal, {-tangents[i].y, tangents[i].x}));
    }
    // Here the list exists and is empty, while pointAt on the same kind of polyline gives no
    // result.
    EXPECT_TRUE(Polyline2D(std::vector<double2>{{1, 1}}).keyPoints()->empty());

    auto linePoints = Line2D({1, 2}, {1, 1}).keyPoints();
    ASSERT_EQ(linePoints->size(), 1u);
    // A line's single key point is its stored point, and its kind is EndPoint although a line has
    // no end.
    EXPECT_EQ((*linePoints)[0].kind, K::EndPoint);
    EXPECT_EQ((*linePoints)[0].point, double2(1, 2));
}

TEST_F(StraightCurves, ReversalChangesTheDataNotJustTheFlag) {
    auto segment = std::make_shared<Segment2D>(double2{0, 0}, double2{1, 0});
    auto reversed = std::dynamic_pointer_cast<Segment2D>(segment->reverse());
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->startPoint, double2(1, 0));
    EXPECT_EQ(reversed->endPoint, double2(0, 0));
    EXPECT_TRUE(reversed->isReversed);
    auto back = std::dynamic_pointer_cast<Segment2D>(reversed->reverse());
    EXPECT_EQ(back->startPoint, double2(0, 0));
    // Reversing twice restores the end points but leaves the flag set, so the flag does not tell
    // whether the order differs from the original.
    EXPECT_TRUE(back->isReversed);

    const Polyline2D chain(std::vector<double2>{{0, 0}, {3, 0}, {3, 4}});
    auto reversedChain = std::dynamic_pointer_cast<Polyline2D>(chain.reverse());
    EXPECT_EQ(*reversedChain->points, (std::vector<double2>{{3, 4}, {3, 0}, {0, 0}}));
    EXPECT_EQ(*chain.points, (std::vector<double2>{{0, 0}, {3, 0}, {3, 4}}));

    auto line = std::dynamic_pointer_cast<Line2D>(Line2D({1, 2}, {3, 1}).reverse());
    EXPECT_EQ(line->point, double2(1, 2));
    // Reversing a line negates its direction, without normalizing it, and keeps its point.
    EXPECT_EQ(line->direction, double2(-3, -1));
}

TEST_F(StraightCurves, PolylinesOwnTheirPoints) {
    auto shared = std::make_shared<std::vector<double2>>(std::vector<double2>{{0, 0}, {1, 0}});
    // The constructor must copy the vector; if it kept the pointer, the write that follows would
    // move the polyline's first point.
    Polyline2D polyline(shared);
    (*shared)[0] = {9, 9};
    EXPECT_EQ((*polyline.points)[0], double2(0, 0));

    auto copy = polyline.clone();
    double4x4 scale = double4x4::identity();
    // Doubles x and y through the matrix diagonal, so (1, 0) becomes (2, 0) in the clone while the
    // source keeps its points.
    scale[0].x = scale[1].y = 2;
    copy->transform(scale);
    EXPECT_EQ((*std::dynamic_pointer_cast<Polyline2D>(copy)->points)[1], double2(2, 0));
    EXPECT_EQ((*polyline.points)[1], double2(1, 0));
    // The flattened list is a copy too, so changing it must not reach the polyline.
    auto flat = polyline.flatten();
    (*flat)[0] = {5, 5};
    EXPECT_EQ((*polyline.points)[0], double2(0, 0));
    // A null pointer becomes an empty list, so points can be dereferenced after this constructor
    // as well.
    EXPECT_TRUE(Polyline2D(std::shared_ptr<std::vector<double2>>()).points->empty());
}

TEST_F(StraightCurves, PolylineSegmentsCarryTheConstructionFlagOnly) {
    Polyline2D chain(std::vector<double2>{{0, 0}, {3, 0}, {3, 4}});
    // All three fields are set away from their defaults, so that one copied by mistake shows up in
    // the segments.
    chain.isConstruction = true;
    chain.isReversed = true;
    chain.zephanId = {1, 4, 4};
    auto segments = chain.getSegments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[1].startPoint, double2(3, 0));
    EXPECT_EQ(segments[1].endPoint, double2(3, 4));
    for (const auto& s : segments) {
        EXPECT_TRUE(s.isConstruction);
        EXPECT_FALSE(s.isReversed);
        EXPECT_EQ(s.zephanId, ZephanId());
    }
    EXPECT_TRUE(Polyline2D(std::vector<double2>{{0, 0}}).getSegments().empty());
}

TEST_F(StraightCurves, LineHasNoFlatteningButEvaluatesEverywhere) {
    const Line2D line({1, 1}, {2, 0});
    // flatten gives a null pointer, but transformedFlatten3D gives an empty list, so a caller must
    // test the first before using it.
    EXPECT_EQ(line.flatten(), nullptr);
    EXPECT_TRUE(line.transformedFlatten3D(double4x4::identity())->empty());
    EXPECT_EQ(line.calcCurveLength(), 0);
    // The parameter scales the stored direction as it is: (1, 1) - 2 * (2, 0) = (-3, 1). The
    // tangent, by contrast, is normalized to (1, 0).
    EXPECT_TRUE(isNear(line.pointAt(-2), {-3, 1}));
    EXPECT_TRUE(isNear(line.tangentAt(5), {1, 0}));
}
