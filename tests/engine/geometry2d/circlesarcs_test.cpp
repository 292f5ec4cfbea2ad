// Circles and arcs: evaluation and sweep, arcs across the zero angle, parameters,
// projection, the factories, orientation of reversed arcs and flattening.
#include "tests/engine/geometry2d/curvetesting.h"

#include <cmath>
#include <numbers>

using namespace zp;
using namespace zp::test;

namespace {
// Checks arcs and circles against values worked out by hand, often on the unit circle, where a
// point is just the cosine and sine of its angle. An arc holds a centre, a radius and two end
// points and runs counter-clockwise from start to end unless isReversed is set; the expected
// sweeps, parameters, factory results and flattenings all rest on that rule. Several tests send a
// table of cases through one loop. The factory tests for two points also fix how many arcs come
// back, and for a given radius their order too.
constexpr double pi = std::numbers::pi;

double2 onUnitCircle(double degrees) {
    const double a = degrees * pi / 180;
    return {std::cos(a), std::sin(a)};
}

class CirclesAndArcs : public CurveFixture {};
}  // namespace

// The sweep is the counter-clockwise angle from start to end, so swapping the ends changes the
// arc: (0, 1) to (0, -1) passes through (-1, 0), the opposite order through (1, 0). In the case
// centred on (2, 3) the ends lie at 0 and 270 degrees, so the middle is at 135 degrees, which is
// (2 - √2, 3 + √2).
TEST_F(CirclesAndArcs, ArcSweepLengthAndMidpoint) {
    struct Case {
        Arc2D arc;
        double sweep;
        double2 middle;
    } cases[] = {
        {Arc2D({0, 0}, 1, {1, 0}, {0, 1}), pi / 2, onUnitCircle(45)},
        {Arc2D({0, 0}, 1, {0, 1}, {0, -1}), pi, {-1, 0}},
        {Arc2D({0, 0}, 1, {0, -1}, {0, 1}), pi, {1, 0}},
        {Arc2D({0, 0}, 1, onUnitCircle(350), onUnitCircle(10)), pi / 9, {1, 0}},
        {Arc2D({2, 3}, 2, {4, 3}, {2, 1}), 3 * pi / 2, {2 - std::sqrt(2.0), 3 + std::sqrt(2.0)}},
        // Coincident ends: evaluation and length see no sweep.
        {Arc2D({0, 0}, 1, {1, 0}, {1, 0}), 0, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sweep);
        EXPECT_NEAR(c.arc.arcAngle(), c.sweep, 1e-12);
        EXPECT_NEAR(c.arc.calcCurveLength(), c.arc.radius * c.sweep, 1e-12);
        EXPECT_TRUE(isNear(c.arc.pointAt(0.5), c.middle, 1e-12));
    }
}

// Arc parameters are fractions of the sweep, not angles. The arc starts at 350 degrees and covers
// 20, so 355 degrees is 5/20 = 0.25 and 5 degrees is 15/20 = 0.75. Subtracting raw angles without
// wrapping at 360 would put 5 degrees outside the arc.
TEST_F(CirclesAndArcs, ArcAcrossZeroDegrees) {
    const Arc2D arc({0, 0}, 1, onUnitCircle(350), onUnitCircle(10));
    struct Case {
        double2 point;
        std::vector<double> parameters;
    } cases[] = {
        {onUnitCircle(355), {0.25}},
        {onUnitCircle(5), {0.75}},
        {onUnitCircle(0), {0.5}},
        {onUnitCircle(180), {}},
        {onUnitCircle(5) * 1.5, {}},  // off the circle
    };
    for (const auto& c : cases) {
        auto parameters = arc.parametersAt(c.point, 1e-9);
        // A missing result differs from an empty list: a point off the arc must still yield a
        // list, with nothing in it.
        ASSERT_TRUE(parameters);
        ASSERT_EQ(parameters->size(), c.parameters.size());
        for (std::size_t i = 0; i < c.parameters.size(); ++i) EXPECT_NEAR((*parameters)[i], c.parameters[i], 1e-12);
    }
    // Projection goes along the ray from the centre and then has to land within the sweep. (-1, 0)
    // is on the circle but at 180 degrees, outside the arc, so there is no result; (3, 0) below
    // comes down on (1, 0) at 0 degrees, which is inside.
    EXPECT_FALSE(arc.projectPointOnArc({-1, 0}));
    EXPECT_TRUE(isNear(arc.projectPointOnArc({1, 0.01}), simd::normalize(double2{1, 0.01})));
    EXPECT_TRUE(isNear(arc.projectPointOnArc({3, 0}), {1, 0}));
    EXPECT_TRUE(isNear(arc.pointAt(0.25), onUnitCircle(355)));
}

// Two parameter scales meet on a circle: parametersAt returns an angle in radians and normalAt
// accepts it, while pointAt takes a fraction of a turn. The top point is therefore π/2 for the
// first two and 0.25 for pointAt; passing one scale to the other picks a wrong point.
TEST_F(CirclesAndArcs, CircleParametersAreAnglesAndNormalsPointOut) {
    const Circle2D circle({0, 0}, 1);
    EXPECT_TRUE(circle.parametersAt({0, 2}, 0.1)->empty());
    auto top = circle.parametersAt({0, 1}, 0.1);
    ASSERT_EQ(top->size(), 1u);
    EXPECT_NEAR(top->front(), pi / 2, 1e-12);
    EXPECT_TRUE(isNear(circle.normalAt(top->front()), {0, 1}));
    // The point lies 0.05 outside the circle, within the tolerance of 0.1, and its angle is given
    // as 3π/2 rather than -π/2.
    EXPECT_NEAR(circle.parametersAt({0, -1.05}, 0.1)->front(), 3 * pi / 2, 1e-12);

    EXPECT_TRUE(isNear(circle.pointAt(0.25), {0, 1}));
    EXPECT_TRUE(isNear(Circle2D({1, 1}, 2).projectPointOnCircle({1, 5}), {1, 3}));
    EXPECT_TRUE(isNear(Circle2D({1, 1}, 2).projectPointOnCircle({1, 1}), {3, 1}));  // the centre maps to angle 0

    auto keys = Circle2D({4, 5}, 1).keyPoints();
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ((*keys)[0].kind, KeyPoint::Kind::Center);
    EXPECT_EQ((*keys)[0].point, double2(4, 5));
}

TEST_F(CirclesAndArcs, ArcThroughThreePoints) {
    struct Case {
        double2 a, b, c;
        // No value means that no arc is expected; start and end are then ignored.
        std::optional<double2> center;
        double2 start, end;
    } cases[] = {
        {{1, 0}, {-1, 0}, {0, -1}, double2{0, 0}, {-1, 0}, {1, 0}},
        {{1, 0}, {-1, 0}, {0, 1}, double2{0, 0}, {1, 0}, {-1, 0}},
        // Points on the diagonals through the centre must still pass through c.
        {{1, -1}, {-1, 1}, {1, 1}, double2{0, 0}, {1, -1}, {-1, 1}},
        {{1, -1}, {-1, 1}, {-1, -1}, double2{0, 0}, {-1, 1}, {1, -1}},
        {{0, 0}, {1, 1}, {2, 2}, std::nullopt, {}, {}},      // collinear
        {{0, 0}, {0, 0}, {2, 2}, std::nullopt, {}, {}},      // start and end coincide
        {{3, 3}, {1, 1}, {3, 3}, std::nullopt, {}, {}},      // through point on the start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c.x);
        // The first two arguments are the ends and the third is the point to pass through. As the
        // result has to run counter-clockwise, the ends are swapped when needed: from (1, 0) to
        // (-1, 0) the arc would pass (0, 1), so asking for (0, -1) makes it start at (-1, 0).
        auto arc = Arc2D::arcTrough3Points(c.a, c.b, c.c);
        ASSERT_EQ(arc.has_value(), c.center.has_value());
        if (!arc) continue;
        EXPECT_TRUE(isNear(arc->center, *c.center));
        EXPECT_TRUE(isNear(arc->startPoint, c.start));
        EXPECT_TRUE(isNear(arc->endPoint, c.end));
        EXPECT_NEAR(arc->radius, simd::distance(c.a, *c.center), 1e-12);
        // Counter-clockwise through c.
        auto onArc = arc->parametersAt(c.c, 1e-9);
        // One parameter for c proves that it lies within the sweep. Centre and radius alone could
        // not tell this arc from the one on the other side.
        EXPECT_EQ(onArc->size(), 1u);
        EXPECT_FALSE(arc->isReversed || arc->isConstruction);
    }
}

// A quarter turn over the chord from (1, 0) to (0, 1) could be centred on (0, 0) or (1, 1). Both
// argument orders must choose (0, 0) and start at (1, 0), so the order of the points does not
// select the side.
TEST_F(CirclesAndArcs, ArcThroughTwoPointsIsTheQuarterOnTheOriginSide) {
    auto a = Arc2D::arcTrough2Points({1, 0}, {0, 1});
    EXPECT_TRUE(isNear(a.center, {0, 0}));
    EXPECT_EQ(a.startPoint, double2(1, 0));
    EXPECT_NEAR(a.arcAngle(), pi / 2, 1e-12);
    auto b = Arc2D::arcTrough2Points({0, 1}, {1, 0});
    EXPECT_TRUE(isNear(b.center, {0, 0}));
    EXPECT_EQ(b.startPoint, double2(1, 0));  // still counter-clockwise
    EXPECT_NEAR(b.arcAngle(), pi / 2, 1e-12);
    // Through-point equal to the end point falls back to the two-point arc.
    auto c = Arc2D::arcTrough3Points({1, 0}, {0, 1}, {0, 1});
    ASSERT_TRUE(c);
    EXPECT_TRUE(isNear(c->center, {0, 0}));
}

TEST_F(CirclesAndArcs, ArcsFromTwoPointsAndRadius) {
    // The radius is exactly half the chord, so both centres fall together on (1, 0). The list
    // still has four entries, all semicircles, so callers must expect coinciding arcs.
    auto tight = Arc2D::arcs2PointsAndRadius({0, 0}, {2, 0}, 1);
    ASSERT_EQ(tight.size(), 4u);
    for (const auto& arc : tight) {
        EXPECT_TRUE(isNear(arc.center, {1, 0}));
        EXPECT_NEAR(arc.arcAngle(), pi, 1e-12);
    }
    EXPECT_TRUE(Arc2D::arcs2PointsAndRadius({0, 0}, {2, 0}, 0.5).empty());
    EXPECT_TRUE(Arc2D::arcs2PointsAndRadius({1, 1}, {1, 1}, 0.5).empty());  // no centre for coincident points
    EXPECT_TRUE(Arc2D::arcs2PointsAndRadius({0, 0}, {2, 0}, -1).empty());

    // A larger radius gives two centres; each carries the short and the long way round.
    auto wide = Arc2D::arcs2PointsAndRadius({0, 0}, {2, 0}, std::sqrt(2.0));
    // Half the chord is 1, so the centres lie √(2 - 1) = 1 to either side of (1, 0). Seen from (1,
    // 1) the points are at 225 and 315 degrees: starting at (0, 0) sweeps 90 degrees, starting at
    // (2, 0) sweeps 270. From (1, -1) the two sweeps change places.
    ASSERT_EQ(wide.size(), 4u);
    const double2 centers[] = {{1, 1}, {1, 1}, {1, -1}, {1, -1}};
    const double sweeps[] = {pi / 2, 3 * pi / 2, 3 * pi / 2, pi / 2};
    const double2 starts[] = {{0, 0}, {2, 0}, {0, 0}, {2, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(isNear(wide[i].center, centers[i]));
        EXPECT_NEAR(wide[i].arcAngle(), sweeps[i], 1e-12);
        EXPECT_EQ(wide[i].startPoint, starts[i]);
        EXPECT_NEAR(wide[i].radius, std::sqrt(2.0), 1e-12);
    }
}

TEST_F(CirclesAndArcs, ArcsFromAnAngle) {
    // The radius follows from chord and angle: 1 / sin(45°) = √2, the same circles as above. Only
    // the arcs with the asked sweep remain, one for each centre.
    auto quarter = Arc2D::arcs2PointsAndAngle({0, 0}, {2, 0}, pi / 2);
    ASSERT_EQ(quarter.size(), 2u);
    for (const auto& arc : quarter) EXPECT_NEAR(arc.arcAngle(), pi / 2, 1e-11);
    EXPECT_TRUE(isNear(quarter[0].center, {1, 1}));
    EXPECT_TRUE(isNear(quarter[1].center, {1, -1}));
    EXPECT_TRUE(Arc2D::arcs2PointsAndAngle({0, 0}, {2, 0}, 0).empty());

    auto fromStart = Arc2D::arcsStartPointRadiusAngle({1, 1}, 2, pi / 2, {0, 1});
    ASSERT_FALSE(fromStart.empty());
    for (const auto& arc : fromStart) {
        EXPECT_NEAR(arc.arcAngle(), pi / 2, 1e-11);
        EXPECT_NEAR(arc.radius, 2, 1e-12);
        // The chord is 2 · r · sin(angle / 2) = 2 · 2 · sin(45°) = 2√2.
        EXPECT_NEAR(simd::distance(arc.startPoint, arc.endPoint), 2 * std::sqrt(2.0), 1e-12);
    }
    EXPECT_TRUE(Arc2D::arcsStartPointRadiusAngle({1, 1}, 2, 0, {0, 1}).empty());
}

TEST_F(CirclesAndArcs, EveryAskedAngleFindsItsArcsEvenNearAHalfTurn) {
    // Near a half turn the centre comes from the root of a difference lost in rounding;
    // a request for a semicircle must still find it, whatever the radius and direction.
    int asked = 0;
    for (double degrees : {30.0, 90.0, 179.999, 180.0, 180.001, 270.0}) {
        const double angle = degrees * pi / 180;
        for (int i = 0; i < 50; ++i) {
            const double r = 0.3 + 0.01 * i;
            // The index scatters directions and start points in a repeatable way. Since u has
            // length 1, the chord handed to arcs2PointsAndAngle is 0.4 long whatever the
            // direction.
            const double2 u = simd::normalize(double2{std::sin(i), std::cos(3.0 * i)});
            const double2 a{0.013 * i, -0.7 + 0.001 * i * i};
            for (const auto& arcs : {Arc2D::arcsStartPointRadiusAngle(a, r, angle, u),
                                     Arc2D::arcs2PointsAndAngle(a, a + 0.4 * u, angle)}) {
                SCOPED_TRACE(degrees);
                ++asked;
                ASSERT_FALSE(arcs.empty()) << "radius " << r << " direction " << i;
                // The tolerance is wider than elsewhere because the sine is flat at its peak: near
                // a half turn an error of 1e-16 in the ratio of chord to diameter moves the angle
                // by about 1e-8.
                for (const auto& arc : arcs) EXPECT_NEAR(arc.arcAngle(), angle, 1e-7);
            }
        }
    }
    // Six angles, fifty indices and two factories make 600 requests, which shows that the loops
    // really ran.
    EXPECT_EQ(asked, 600);
}

TEST_F(CirclesAndArcs, ReversedArcRunsClockwise) {
    // Counter-clockwise these ends would span three quarters of the circle; with the flag set the
    // arc takes the short quarter through the first quadrant.
    Arc2D arc({0, 0}, 1, {0, 1}, {1, 0});
    arc.isReversed = true;
    auto points = arc.flatten();
    ASSERT_GE(points->size(), 3u);
    EXPECT_TRUE(isNear(points->front(), {0, 1}));
    EXPECT_TRUE(isNear(points->back(), {1, 0}));
    EXPECT_GT((*points)[1].x, 0);  // first step goes clockwise, into the first quadrant
    EXPECT_GT((*points)[1].y, 0);

    auto keys = arc.keyPoints();
    ASSERT_EQ(keys->size(), 3u);
    EXPECT_EQ((*keys)[0].kind, KeyPoint::Kind::Center);
    // With the flag set, the tangents are the radial direction turned counter-clockwise: (0, 1)
    // becomes (-1, 0) at the start and (1, 0) becomes (0, 1) at the end. They do not point along
    // the clockwise run.
    EXPECT_TRUE(isNear((*keys)[1].tangent, {-1, 0}));
    EXPECT_TRUE(isNear((*keys)[1].normal, {0, -1}));
    EXPECT_TRUE(isNear((*keys)[2].tangent, {0, 1}));

    // The same arc without the flag: tangents turn clockwise from the radial direction.
    arc.isReversed = false;
    keys = arc.keyPoints();
    EXPECT_TRUE(isNear((*keys)[1].tangent, {1, 0}));
    EXPECT_TRUE(isNear((*keys)[2].tangent, {0, -1}));
}

TEST_F(CirclesAndArcs, ReverseSwapsTheEndsAndKeepsThePointSet) {
    const Arc2D arc({0, 0}, 1, {1, 0}, {0, 1});
    // Reversal swaps the ends and sets the flag together. Swapping alone would describe the other
    // three quarters of the circle.
    auto reversed = std::dynamic_pointer_cast<Arc2D>(arc.reverse());
    EXPECT_EQ(reversed->startPoint, double2(0, 1));
    EXPECT_EQ(reversed->endPoint, double2(1, 0));
    EXPECT_TRUE(reversed->isReversed);
    auto forward = arc.flatten();
    auto backward = reversed->flatten();
    ASSERT_EQ(forward->size(), backward->size());
    for (std::size_t i = 0; i < forward->size(); ++i)
        EXPECT_TRUE(isNear((*backward)[i], (*forward)[forward->size() - 1 - i], 1e-12));

    // A transform keeps the stored radius, even one that scales.
    double4x4 scale = double4x4::identity();
    scale[0].x = scale[1].y = 3;
    auto scaled = std::dynamic_pointer_cast<Arc2D>(arc.transformClone(scale));
    EXPECT_EQ(scaled->radius, 1);
    EXPECT_EQ(scaled->endPoint, double2(0, 3));
    EXPECT_EQ(arc.endPoint, double2(0, 1));
}

TEST_F(CirclesAndArcs, FlatteningFollowsTheSettings) {
    // A quarter of radius 1 at π/30 and 0.1 mm: the chord rule's step 0.02828 wins, 56 steps.
    EXPECT_EQ(Arc2D({0, 0}, 1, {1, 0}, {0, 1}).flatten()->size(), 57u);
    // Coincident ends draw a whole turn.
    EXPECT_EQ(Arc2D({0, 0}, 1, {1, 0}, {1, 0}).flatten()->size(), 224u);

    auto circle = Circle2D({0, 0}, 1).flatten();
    // A whole turn of 2π at a step of 0.02828 needs 223 steps, hence 224 points. The outline is
    // closed by repeating its first point, which lies at angle π and not at 0.
    EXPECT_EQ(circle->size(), 224u);
    EXPECT_TRUE(isNear(circle->front(), {-1, 0}, 1e-12));
    EXPECT_TRUE(isNear(circle->back(), {-1, 0}, 1e-12));
    EXPECT_LT((*circle)[1].y, 0);  // counter-clockwise from the leftmost point goes down first

    Circle2D reversed({3, 0}, 0.5);
    reversed.isReversed = true;
    auto backwards = reversed.flatten();
    EXPECT_TRUE(isNear(backwards->front(), {2.5, 0}, 1e-12));
    EXPECT_GT((*backwards)[1].y, 0);
    // A circle of radius zero gives an empty list, not a null pointer.
    EXPECT_TRUE(Circle2D({0, 0}, 0).flatten()->empty());
}

TEST_F(CirclesAndArcs, UpdateCopiesEveryField) {
    auto arc = std::make_shared<Arc2D>(double2{0, 0}, 1, double2{1, 0}, double2{0, 1});
    auto other = std::make_shared<Arc2D>(double2{5, 5}, 2, double2{7, 5}, double2{5, 7});
    EXPECT_TRUE(arc->update(other));
    EXPECT_EQ(arc->radius, 2);
    EXPECT_EQ(arc->center, double2(5, 5));
    EXPECT_EQ(arc->endPoint, double2(5, 7));
    // A curve of another class is refused through the return value.
    EXPECT_FALSE(arc->update(std::make_shared<Circle2D>(double2{0, 0}, 1)));
    auto circle = std::make_shared<Circle2D>(double2{0, 0}, 1);
    EXPECT_TRUE(circle->update(std::make_shared<Circle2D>(double2{1, 2}, 3)));
    EXPECT_EQ(circle->radius, 3);
    EXPECT_FALSE(circle->update(arc));
}
