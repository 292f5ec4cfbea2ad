// NURBS curves from sketch points: through points, by control points, and by
// moving control points; then trimming by a stretch and projection.
#include "tests/engine/geometry2d/nurbstesting.h"

#include <cmath>

namespace zp::test {
namespace {

using Points = std::vector<double2>;

// Checks Nurbs2D curves against the geometry kernel by building them from sketch points, then
// editing, cutting and projecting onto them, and comparing the stored standard form or evaluated
// positions with known values. The tests run on a fixture that counts kernel entities before and
// after, so a raw kernel tag a test receives must be deleted before the test ends. The subtraction
// tests get their input from stretchOf, which cuts a piece out of a curve by parameter, and
// compare end positions through endsOf.
TEST_F(NurbsFixture, CurvesThroughPoints) {
    // One point is refused without a message, unlike the two coincident points at the end of this
    // test, which must leave one.
    std::string out = printed([] { EXPECT_FALSE(Nurbs2D::makeByInterpolation(Points{{1, 1}})); });
    EXPECT_EQ(out, "");

    // A repeated last point goes to the kernel once but stays among the points.
    auto doubled = Nurbs2D::makeByInterpolation(Points{{0, 0}, {1, 0}, {1, 0}});
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->interpolationPoints.size(), 3u);
    EXPECT_TRUE(isNear(doubled->pointAt(1), {1, 0}));

    const Points four{{0, 0}, {1, 0}, {1, 1}, {2, 0}};
    auto curve = Nurbs2D::makeByInterpolation(four);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->interpolationPoints, four);
    EXPECT_TRUE(isNear(curve->pointAt(0), {0, 0}));
    EXPECT_TRUE(isNear(curve->pointAt(1), {2, 0}));
    auto keys = curve->keyPoints();
    ASSERT_EQ(keys->size(), 4u);
    // Key points come in the order of the interpolation points, one for each, and the inner ones
    // carry a tangent as well as the ends.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(isNear((*keys)[i].point, four[i]));
        EXPECT_TRUE((*keys)[i].tangent) << i;
    }

    // A closed list: a closed curve through three positions, all four points kept.
    const Points loop{{0, 0}, {1, 0}, {1, 1}, {0, 0}};
    auto closed = Nurbs2D::makeByInterpolation(loop);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->interpolationPoints, loop);
    EXPECT_TRUE(closed->standardForm.isClosed);
    auto points = closed->flatten();
    EXPECT_TRUE(isNear(points->front(), points->back(), 1e-9));
    for (double2 p : loop) EXPECT_TRUE(closed->parameterAt(p));
    // The returned ints are kernel entities that belong to the caller, hence the deletion after
    // the count; leaving them would fail the entity check in TearDown.
    std::vector<int> pieces = closed->curvesFromPotentialSelfIntersectingNurbs();
    EXPECT_EQ(pieces.size(), 1u) << "the meeting of its two ends is no crossing";
    PK_ENTITY_delete(int(pieces.size()), pieces.data());
    auto ring = Nurbs2D::makeByControlPoints(Points{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    pieces = ring->curvesFromPotentialSelfIntersectingNurbs();
    EXPECT_EQ(pieces.size(), 1u);
    PK_ENTITY_delete(int(pieces.size()), pieces.data());

    out = printed([] { EXPECT_FALSE(Nurbs2D::makeByInterpolation(Points{{0, 0}, {0, 0}})); });
    EXPECT_NE(out, "") << "a kernel refusal is reported";
}

TEST_F(NurbsFixture, CurvesByControlPoints) {
    struct Case {
        const char* name;
        Points points;
        int degree;
        std::vector<double> knots;
        std::vector<int32_t> mults;
        int vertices;
        bool closed;
    };
    std::vector<double> eighths;
    for (int i = 0; i < 8; ++i) eighths.push_back(i / 8.0);
    // In each row the multiplicities add up to vertices + degree + 1: 2+2 = 2+1+1, 3+1+3 = 4+2+1,
    // and eight single knots = 5+2+1. The closed row lists four points but only three distinct
    // ones; its five vertices match those three plus two more for degree 2.
    const Case cases[] = {
        {"two points", {{0, 0}, {1, 1}}, 1, {0, 1}, {2, 2}, 2, false},
        {"four points", {{0, 0}, {1, 0}, {2, 1}, {3, 0}}, 2, {0, 0.5, 1}, {3, 1, 3}, 4, false},
        {"closed", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 2, eighths, {1, 1, 1, 1, 1, 1, 1, 1}, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto curve = Nurbs2D::makeByControlPoints(c.points);
        ASSERT_TRUE(curve);
        const NurbsStandardForm& f = curve->standardForm;
        EXPECT_EQ(f.degree, c.degree);
        EXPECT_EQ(f.knot, c.knots);
        EXPECT_EQ(f.knotMult, c.mults);
        // Counts distinct knot values, not multiplicities: 3 for the four-point curve, although
        // its multiplicities sum to 7.
        EXPECT_EQ(f.nKnots, int32_t(c.knots.size()));
        EXPECT_EQ(f.vertexCount(), c.vertices);
        EXPECT_EQ(f.vertexDim, 3);
        EXPECT_EQ(f.form, 1);
        EXPECT_EQ(f.isPeriodic, c.closed);
        EXPECT_EQ(f.isClosed, c.closed);
        EXPECT_TRUE(curve->interpolationPoints.empty());
        // The kernel takes the form and the curve evaluates over its range.
        auto points = curve->flatten();
        ASSERT_GE(points->size(), 2u);
        // A periodic curve with single knots need not touch its control points, so only the
        // meeting of its ends is checked. With degree 2 and knots in eighths the usable range runs
        // from the third knot, 0.25, to the sixth, 0.625, and 0.4 lies inside it. The open curves
        // have full multiplicity at both ends and so start and end on their outer control points.
        if (c.closed) {
            EXPECT_TRUE(isNear(points->front(), points->back(), 1e-9));
            EXPECT_TRUE(curve->pointAt(0.4));
        } else {
            EXPECT_TRUE(isNear(curve->pointAt(0), c.points.front()));
            EXPECT_TRUE(isNear(curve->pointAt(1), c.points.back()));
        }
    }
    auto four = Nurbs2D::makeByControlPoints(Points{{0, 0}, {1, 0}, {2, 1}, {3, 0}});
    // Vertices are stored flat, three doubles each with z = 0, so point i begins at index 3 * i.
    EXPECT_EQ(four->standardForm.vertex, (std::vector<double>{0, 0, 0, 1, 0, 0, 2, 1, 0, 3, 0, 0}));
    // Three points that close leave only two distinct positions, which is refused.
    EXPECT_FALSE(Nurbs2D::makeByControlPoints(Points{{0, 0}, {1, 0}, {0, 0}}));
    EXPECT_FALSE(Nurbs2D::makeByControlPoints(Points{{0, 0}}));
}

TEST_F(NurbsFixture, MovingControlPoints) {
    auto open = Nurbs2D::makeByControlPoints(Points{{0, 0}, {1, 0}, {2, 1}, {3, 0}});
    // The point count stays the same and the curve stays open, so the knots must carry over
    // untouched.
    auto moved = open->makeByReplacingControlPointsFromSketch(Points{{0, 0}, {1, 2}, {2, 1}, {3, 0}});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->standardForm.knot, open->standardForm.knot);
    EXPECT_EQ(moved->controlPointsForSketchEdit()[1], (double2{1, 2}));
    EXPECT_EQ(open->controlPointsForSketchEdit()[1], (double2{1, 0})) << "the curve itself is unchanged";

    // Dragging the last point onto the first closes the curve.
    auto closed = open->makeByReplacingControlPointsFromSketch(Points{{0, 0}, {1, 0}, {2, 1}, {0, 0}});
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->standardForm.isPeriodic);
    EXPECT_TRUE(closed->standardForm.isClosed);
    // Closing rebuilds the form instead of just moving a vertex: four vertices on three knots
    // become five vertices on eight.
    EXPECT_EQ(closed->standardForm.vertexCount(), 5);
    EXPECT_EQ(closed->standardForm.knot.size(), 8u);
    auto ring = closed->flatten();
    ASSERT_GE(ring->size(), 3u);
    EXPECT_TRUE(isNear(ring->front(), ring->back(), 1e-9));
    // And pulling it away opens it again.
    auto reopened = closed->makeByReplacingControlPointsFromSketch(Points{{0, 0}, {1, 0}, {2, 1}, {3, 3}});
    // Four points are accepted although the closed form holds five vertices, so the expected count
    // is that of the sketch points, not of the stored vertices.
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->standardForm.isClosed);
    EXPECT_EQ(reopened->standardForm.vertexCount(), 4);
    EXPECT_TRUE(isNear(reopened->pointAt(1), {3, 3}));

    NurbsStandardForm rational;
    rational.degree = 1;
    rational.vertexDim = 4;
    rational.isRational = true;
    // Rational vertices hold x, y and z already multiplied by the weight, which comes last. The
    // first is position (1, 2) with weight 2; moved to (3, 1) it must become {6, 2, 0, 2}, keeping
    // its weight.
    rational.vertex = {2, 4, 0, 2, 5, 5, 0, 1};
    rational.knot = {0, 1};
    rational.knotMult = {2, 2};
    auto weighted = Nurbs2D(rational).makeByReplacingControlPointsFromSketch(Points{{3, 1}, {5, 5}});
    ASSERT_TRUE(weighted);
    EXPECT_EQ(weighted->standardForm.vertex, (std::vector<double>{6, 2, 0, 2, 5, 5, 0, 1}));

    EXPECT_FALSE(open->makeByReplacingControlPointsFromSketch(Points{{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 4}}));
}

// The stretch of `curve` between two of its parameters, as a curve of its own.
std::shared_ptr<Nurbs2D> stretchOf(Nurbs2D const& curve, double from, double to) {
    int kernelCurve = curve.parasolidCurve();
    int piece = Nurbs2D::makeCurveFromInterval(kernelCurve, PK_INTERVAL_s{{from, to}});
    auto result = Nurbs2D::makeFromParasolidBCurve(piece);
    // Both tags are deleted before the result is used, so the returned curve must not depend on
    // either kernel entity.
    const int tags[] = {kernelCurve, piece};
    PK_ENTITY_delete(2, tags);
    return result;
}

// Reads the ends from the flattened points, which works whatever the knot range is. The curve must
// flatten to at least one point, since neither the pointer nor the list is checked.
std::pair<double2, double2> endsOf(Nurbs2D const& curve) {
    auto points = curve.flatten();
    return {points->front(), points->back()};
}

TEST_F(NurbsFixture, SubtractingAStretchOfAnOpenCurve) {
    Nurbs2D curve = openCubic();
    // Removing 0.25..0.5 from 0..1 leaves 0..0.25 and 0.5..1, returned in the curve's own
    // direction.
    auto pieces = curve.makeNurbsBySutractingNurbs(*stretchOf(curve, 0.25, 0.5));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(isNear(endsOf(*pieces[0]).first, *curve.pointAt(0)));
    EXPECT_TRUE(isNear(endsOf(*pieces[0]).second, *curve.pointAt(0.25)));
    EXPECT_TRUE(isNear(endsOf(*pieces[1]).first, *curve.pointAt(0.5)));
    EXPECT_TRUE(isNear(endsOf(*pieces[1]).second, *curve.pointAt(1)));

    // The same stretch running against the curve gives the same pieces.
    auto against = std::dynamic_pointer_cast<Nurbs2D>(stretchOf(curve, 0.25, 0.5)->reverse());
    pieces = curve.makeNurbsBySutractingNurbs(*against);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(isNear(endsOf(*pieces[1]).first, *curve.pointAt(0.5)));

    // A stretch that begins at the curve's start leaves only 0.5..1, with no zero-length piece
    // before it; subtracting the whole curve leaves nothing.
    pieces = curve.makeNurbsBySutractingNurbs(*stretchOf(curve, 0, 0.5));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(isNear(endsOf(*pieces[0]).first, *curve.pointAt(0.5)));
    EXPECT_TRUE(curve.makeNurbsBySutractingNurbs(curve).empty());

    Nurbs2D elsewhere = openCubic();
    // Indices 1, 4, 7, 10 and 13 are the y values of the five vertices, so the whole curve shifts
    // up by 0.5. A curve that is no stretch of this one gives an empty result without a message,
    // the same answer as when nothing remains.
    elsewhere.standardForm.vertex[1] += 0.5;
    elsewhere.standardForm.vertex[4] += 0.5;
    elsewhere.standardForm.vertex[7] += 0.5;
    elsewhere.standardForm.vertex[10] += 0.5;
    elsewhere.standardForm.vertex[13] += 0.5;
    std::string out = printed([&] { EXPECT_TRUE(curve.makeNurbsBySutractingNurbs(elsewhere).empty()); });
    EXPECT_EQ(out, "");
}

TEST_F(NurbsFixture, SubtractingAStretchOverTheClosingPointKeepsTheRest) {
    auto closed = Nurbs2D::makeByControlPoints(Points{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    ASSERT_TRUE(closed);
    int kernelCurve = closed->parasolidCurve();
    PK_INTERVAL_s range{};
    // The range is asked of the kernel because a periodic curve's need not be 0..1.
    ASSERT_EQ(PK_CURVE_ask_interval(kernelCurve, &range), 0);
    PK_ENTITY_delete(1, &kernelCurve);
    const double period = range.value[1] - range.value[0];
    // Runs from 0.9 of the period to 0.15 past its end, a quarter in all. What remains is
    // 0.15..0.9 in one piece, so it starts where the stretch ends and ends where the stretch
    // starts.
    const double from = range.value[1] - 0.1 * period, to = range.value[1] + 0.15 * period;
    auto stretch = stretchOf(*closed, from, to);
    ASSERT_TRUE(stretch);
    auto pieces = closed->makeNurbsBySutractingNurbs(*stretch);
    ASSERT_EQ(pieces.size(), 1u);
    auto [first, last] = endsOf(*pieces[0]);
    auto [stretchStart, stretchEnd] = endsOf(*stretch);
    EXPECT_TRUE(isNear(first, stretchEnd, 1e-9));
    EXPECT_TRUE(isNear(last, stretchStart, 1e-9));
    EXPECT_GT(pieces[0]->curveLength(), 2 * stretch->curveLength()) << "the long part is kept";
    // Samples the remaining piece at its middle knot, away from the shared ends, where the stretch
    // must have no parameter.
    EXPECT_FALSE(stretch->parameterAt(*pieces[0]->pointAt(pieces[0]->standardForm.knot[pieces[0]->standardForm.knot.size() / 2])));

    // A stretch inside the period leaves the two parts on either side of it.
    pieces = closed->makeNurbsBySutractingNurbs(*stretchOf(*closed, range.value[0] + 0.3 * period,
                                                            range.value[0] + 0.5 * period));
    // The parts 0..0.3 and 0.5..1 are not joined across the closing point.
    EXPECT_EQ(pieces.size(), 2u);
}

TEST_F(NurbsFixture, IntervalsAndProjection) {
    Nurbs2D curve = openCubic();
    int kernelCurve = curve.parasolidCurve();
    // An interval of no length yields tag 0 quietly, so there is no entity to delete for it.
    std::string out = printed([&] { EXPECT_EQ(Nurbs2D::makeCurveFromInterval(kernelCurve, PK_INTERVAL_s{{0.3, 0.3}}), 0); });
    EXPECT_EQ(out, "");
    PK_ENTITY_delete(1, &kernelCurve);

    auto on = curve.pointAt(0.6);
    EXPECT_TRUE(isNear(curve.projectPointOnNurbs(*on), *on, 1e-9));
    auto nearest = curve.projectPointOnNurbs({2, 5});
    ASSERT_TRUE(nearest);
    EXPECT_TRUE(curve.parameterAt(*nearest));
    // The nearest point may be no farther away than the sample at 0.5; the 1e-12 absorbs rounding
    // if the two coincide.
    EXPECT_LT(simd::distance(*nearest, {2, 5}), simd::distance(*curve.pointAt(0.5), {2, 5}) + 1e-12);
}

}  // namespace
}  // namespace zp::test
