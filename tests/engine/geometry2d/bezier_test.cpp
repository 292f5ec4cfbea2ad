// Bezier curves: evaluation, key points, reversal and the subdivision counts of
// flattening, measured from the chord's midpoint.
#include "tests/engine/geometry2d/curvetesting.h"

#include "engine/geometry2d/bezierflattening.h"

#include <bit>
#include <cmath>

using namespace zp;
using namespace zp::test;

namespace {
class BezierCurves : public CurveFixture {};

bool isPowerOfTwoPlusOne(std::size_t n) { return n >= 2 && std::has_single_bit(n - 1); }

// How far the chord midpoints of a flattening lie from the curve, measured against a
// fine polyline of the curve (whose own chord error is far below the tolerance).
double largestChordMidpointError(Geometry2D const& curve, std::vector<double2> const& points) {
    std::vector<Segment2D> fine;
    for (int i = 0; i < 2000; ++i) fine.emplace_back(*curve.pointAt(i / 2000.0), *curve.pointAt((i + 1) / 2000.0));
    double worst = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double2 mid = (points[i - 1] + points[i]) / 2.0;
        double nearest = INFINITY;
        for (const auto& s : fine) nearest = std::min(nearest, simd::distance(s.projectPointOnSegment(mid), mid));
        worst = std::max(worst, nearest);
    }
    return worst;
}
}  // namespace

TEST_F(BezierCurves, Evaluation) {
    const CubicBezier2D cubic({0, 0}, {0, 1}, {1, 1}, {1, 0});
    EXPECT_TRUE(isNear(cubic.pointAt(0.5), {0.5, 0.75}));
    EXPECT_TRUE(isNear(cubic.pointAt(0), {0, 0}));
    EXPECT_TRUE(isNear(cubic.pointAt(1), {1, 0}));
    const QuadraticBezier2D quadratic({0, 0}, {1, 2}, {2, 0});
    EXPECT_TRUE(isNear(quadratic.pointAt(0.5), {1, 1}));
    EXPECT_TRUE(isNear(quadratic.pointAt(0.25), {0.5, 0.75}));
    EXPECT_FALSE(cubic.parametersAt({0, 0}, 1));
    EXPECT_FALSE(quadratic.parametersAt({0, 0}, 1));
}

TEST_F(BezierCurves, SubdivisionCounts) {
    struct Case {
        std::string name;
        std::shared_ptr<Geometry2D> curve;
        std::size_t expectedCount;  // 0: only "2^k + 1 and more than two"
    } cases[] = {
        {"cubic with coincident points", std::make_shared<CubicBezier2D>(double2{1, 1}, double2{1, 1}, double2{1, 1}, double2{1, 1}), 2},
        {"quadratic with middle point at the chord's midpoint",
         std::make_shared<QuadraticBezier2D>(double2{0, 0}, double2{1, 0}, double2{2, 0}), 2},
        // Straight, but the middle point is 1 away from the chord's midpoint.
        {"straight quadratic off the middle", std::make_shared<QuadraticBezier2D>(double2{0, 0}, double2{3, 0}, double2{4, 0}), 0},
        {"symmetric quadratic", std::make_shared<QuadraticBezier2D>(double2{0, 0}, double2{1, 2}, double2{2, 0}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto points = c.curve->flatten();
        ASSERT_TRUE(points);
        EXPECT_EQ(points->front(), *c.curve->pointAt(0));
        EXPECT_EQ(points->back(), *c.curve->pointAt(1));
        if (c.expectedCount) {
            EXPECT_EQ(points->size(), c.expectedCount);
        } else {
            EXPECT_GT(points->size(), 2u);
            EXPECT_TRUE(isPowerOfTwoPlusOne(points->size())) << points->size();
        }
    }
    // The cubic's flatness is measured from the chord's midpoint, where its inner control
    // points never come close (they sit near a third and two thirds of the chord): pieces
    // get split until they are a few tolerances long, unevenly, so the count is no 2^k + 1.
    const CubicBezier2D cubic({0, 0}, {0, 1}, {1, 1}, {1, 0});
    auto points = cubic.flatten();
    EXPECT_EQ(points->front(), double2(0, 0));
    EXPECT_EQ(points->back(), double2(1, 0));
    EXPECT_GT(points->size(), 1025u);
    EXPECT_LT(points->size(), 8193u);
    EXPECT_LT(largestChordMidpointError(cubic, *points), 1e-4);
    for (std::size_t i = 1; i < points->size(); ++i)
        EXPECT_LT(simd::distance((*points)[i - 1], (*points)[i]), 6e-4);
}

TEST_F(BezierCurves, FlatteningIsBoundedWithoutAUsableTolerance) {
    struct Case {
        double tolerance;
        std::size_t expected;
    } cases[] = {
        {0, (1u << kFallbackBezierSubdivisionDepth) + 1},
        {-1, (1u << kFallbackBezierSubdivisionDepth) + 1},
        {std::nan(""), (1u << kFallbackBezierSubdivisionDepth) + 1},
        {1e-300, (1u << kFallbackBezierSubdivisionDepth) + 1},  // zero in single precision
        {1e-30, (1u << kMaxBezierSubdivisionDepth) + 1},        // usable, but deeper than the cap allows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tolerance);
        std::vector<double2> cubic, quadratic;
        flattenCubicBezier({0, 0}, {0, 1}, {1, 1}, {1, 0}, cubic, c.tolerance);
        flattenQuadraticBezier({0, 0}, {1, 2}, {2, 0}, quadratic, c.tolerance);
        EXPECT_EQ(cubic.size(), c.expected);
        EXPECT_EQ(quadratic.size(), c.expected);
    }
    std::vector<double2> none;
    flattenCubicBezier({0, 0}, {std::nan(""), 1}, {1, 1}, {1, 0}, none, 1e-4);
    flattenQuadraticBezier({0, 0}, {1, INFINITY}, {2, 0}, none, 1e-4);
    EXPECT_TRUE(none.empty());
    // Appending to a list that already has points does not repeat the start.
    std::vector<double2> chained{{0, 0}};
    flattenQuadraticBezier({0, 0}, {1, 0}, {2, 0}, chained, 1e-4);
    EXPECT_EQ(chained, (std::vector<double2>{{0, 0}, {2, 0}}));
}

TEST_F(BezierCurves, KeyPointsAndReversal) {
    using K = KeyPoint::Kind;
    auto quadraticKeys = QuadraticBezier2D({0, 0}, {1, 2}, {3, 1}).keyPoints();
    ASSERT_EQ(quadraticKeys->size(), 3u);
    for (const auto& k : *quadraticKeys) {
        EXPECT_EQ(k.kind, K::Center);
        EXPECT_FALSE(k.tangent || k.normal);
    }
    EXPECT_EQ((*quadraticKeys)[1].point, double2(1, 2));

    const CubicBezier2D cubic({0, 0}, {0, 1}, {2, 2}, {3, 0});
    auto cubicKeys = cubic.keyPoints();
    ASSERT_EQ(cubicKeys->size(), 4u);
    const K kinds[] = {K::EndPoint, K::ControlPoint, K::ControlPoint, K::EndPoint};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ((*cubicKeys)[i].kind, kinds[i]);

    auto reversed = std::dynamic_pointer_cast<CubicBezier2D>(cubic.reverse());
    EXPECT_EQ(reversed->p0, double2(3, 0));
    EXPECT_EQ(reversed->p1, double2(2, 2));
    EXPECT_EQ(reversed->p2, double2(0, 1));
    EXPECT_EQ(reversed->p3, double2(0, 0));
    auto forward = cubic.flatten();
    auto backward = reversed->flatten();
    ASSERT_EQ(forward->size(), backward->size());
    for (std::size_t i = 0; i < forward->size(); ++i)
        EXPECT_TRUE(isNear((*backward)[i], (*forward)[forward->size() - 1 - i], 1e-12));

    auto quadraticReversed = std::dynamic_pointer_cast<QuadraticBezier2D>(QuadraticBezier2D({0, 0}, {1, 2}, {3, 1}).reverse());
    EXPECT_EQ(quadraticReversed->p0, double2(3, 1));
    EXPECT_EQ(quadraticReversed->p2, double2(0, 0));
}
