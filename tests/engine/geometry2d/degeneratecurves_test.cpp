// Degenerate and non-finite curves: every operation answers with an empty result
// or a finite one, never NaN in key points, never an unbounded list.
#include "tests/engine/geometry2d/curvetesting.h"

#include <cmath>
#include <limits>

using namespace zp;
using namespace zp::test;

namespace {

// A quiet NaN passes through arithmetic without a trap, so a guard that is missing shows up as NaN
// in the result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An absent point passes as well as a finite one. The test for p must come first, since the
// coordinates can be read only when there is a point.
bool isFiniteOrEmpty(std::optional<double2> p) { return !p || (std::isfinite(p->x) && std::isfinite(p->y)); }

// The base fixture sets the default tolerances before each test. flatten() depends on them, so the
// bound on its list is checked under the settings used in normal work.
class DegenerateCurves : public CurveFixture {};

// Holds functions rather than curves, so that each one is built inside the test loop, under its
// own trace. The first rows have no extent, no usable radius or no direction; the later ones hold
// NaN or infinity. In several of those the ends are finite and the bad value sits in between, as
// in the second point of the polyline, cubic and quadratic, so looking at the end points alone
// would not find it.
std::vector<NamedCurve> degenerateCurves() {
    return {
        {"zero-length segment", [] { return std::make_shared<Segment2D>(double2{1, 1}, double2{1, 1}); }},
        {"one-point polyline", [] { return std::make_shared<Polyline2D>(std::vector<double2>{{1, 1}}); }},
        {"empty polyline", [] { return std::make_shared<Polyline2D>(std::vector<double2>{}); }},
        {"polyline of one repeated point", [] { return std::make_shared<Polyline2D>(std::vector<double2>{{2, 2}, {2, 2}, {2, 2}}); }},
        {"zero-radius circle", [] { return std::make_shared<Circle2D>(double2{1, 1}, 0.0); }},
        {"negative-radius circle", [] { return std::make_shared<Circle2D>(double2{1, 1}, -2.0); }},
        {"zero-radius arc", [] { return std::make_shared<Arc2D>(double2{1, 1}, 0.0, double2{1, 1}, double2{1, 1}); }},
        {"coincident cubic", [] { return std::make_shared<CubicBezier2D>(double2{1, 1}, double2{1, 1}, double2{1, 1}, double2{1, 1}); }},
        {"coincident quadratic", [] { return std::make_shared<QuadraticBezier2D>(double2{1, 1}, double2{1, 1}, double2{1, 1}); }},
        {"line without direction", [] { return std::make_shared<Line2D>(double2{1, 1}, double2{0, 0}); }},
        {"NaN segment", [] { return std::make_shared<Segment2D>(double2{kNaN, 0}, double2{1, 1}); }},
        {"infinite polyline", [] { return std::make_shared<Polyline2D>(std::vector<double2>{{0, 0}, {kInf, 0}, {1, 1}}); }},
        {"NaN circle", [] { return std::make_shared<Circle2D>(double2{kNaN, 0}, 1.0); }},
        {"infinite-radius circle", [] { return std::make_shared<Circle2D>(double2{0, 0}, kInf); }},
        {"NaN arc", [] { return std::make_shared<Arc2D>(double2{0, 0}, 1.0, double2{kNaN, 0}, double2{0, 1}); }},
        {"NaN cubic", [] { return std::make_shared<CubicBezier2D>(double2{0, 0}, double2{kNaN, 1}, double2{1, 1}, double2{1, 0}); }},
        {"infinite quadratic", [] { return std::make_shared<QuadraticBezier2D>(double2{0, 0}, double2{kInf, 1}, double2{1, 0}); }},
        {"NaN line", [] { return std::make_shared<Line2D>(double2{kNaN, 0}, double2{1, 0}); }},
    };
}

}  // namespace

// One pass through the whole curve interface for every row. What may be missing differs by method:
// points, derivatives, directions, parameters and the flattened list may be absent, while the key
// point list, the length, the 3D flattening, the reverse and the clone must exist even for a curve
// full of NaN.
TEST_F(DegenerateCurves, EveryOperationAnswersEmptyOrFinite) {
    // The two ends, a hair inside each end, and the middle.
    const double parameters[] = {0, 1e-6, 0.5, 1 - 1e-6, 1};
    for (const auto& [name, make] : degenerateCurves()) {
        SCOPED_TRACE(name);
        auto curve = make();
        const auto keys = curve->keyPoints();  // a range-for would not keep the temporary alive
        // A key point has no way to say that its position is missing, so its coordinates must be
        // finite; a curve without a usable position has to leave the key point out. Tangent and
        // normal are optional and may be empty.
        for (const auto& k : *keys) {
            EXPECT_TRUE(std::isfinite(k.point.x) && std::isfinite(k.point.y));
            EXPECT_TRUE(isFiniteOrEmpty(k.tangent));
            EXPECT_TRUE(isFiniteOrEmpty(k.normal));
        }
        if (auto points = curve->flatten()) {
            // A ceiling against runaway lists, not an expected count.
            EXPECT_LE(points->size(), 70000u);
            for (auto p : *points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
        for (double t : parameters) {
            EXPECT_TRUE(isFiniteOrEmpty(curve->pointAt(t)));
            EXPECT_TRUE(isFiniteOrEmpty(curve->firstDerivativeAt(t)));
            EXPECT_TRUE(isFiniteOrEmpty(curve->secondDerivativeAt(t)));
            EXPECT_TRUE(isFiniteOrEmpty(curve->tangentAt(t)));
            EXPECT_TRUE(isFiniteOrEmpty(curve->normalAt(t)));
        }
        // Many of the curves sit at or pass through (1, 1), so the search really finds them and
        // has to produce a parameter where the curve has no length to divide by.
        if (auto found = curve->parametersAt({1, 1}, 0.1)) {
            for (double t : *found) EXPECT_TRUE(std::isfinite(t));
        }
        // The length is a plain number with no empty state, so even the infinite-radius circle
        // must answer with a finite one.
        EXPECT_TRUE(std::isfinite(curve->curveLength())) << curve->curveLength();
        EXPECT_TRUE(curve->transformedFlatten3Df(float4x4::identity()));
        EXPECT_TRUE(curve->reverse() && curve->clone());
    }
}

// A curve shrunk to a point still answers where it is, but not which way it runs. Nothing is
// dropped from its key points for that reason; they merely lack directions.
TEST_F(DegenerateCurves, ZeroLengthStraightCurvesHaveAPlaceButNoDirection) {
    const Segment2D point({1, 1}, {1, 1});
    EXPECT_TRUE(isNear(point.pointAt(0.7), {1, 1}));
    // The point is 0.05 away and the tolerance is 0.1, so every parameter would fit. The answer is
    // the single middle value 0.5, not a list or an end.
    EXPECT_EQ(*point.parametersAt({1, 1.05}, 0.1), std::vector<double>{0.5});
    EXPECT_FALSE(point.tangentAt(0.5));
    auto keys = point.keyPoints();
    // The count is asserted first: with an empty list the loop below would check nothing and still
    // pass.
    ASSERT_EQ(keys->size(), 3u);
    for (const auto& k : *keys) EXPECT_FALSE(k.tangent || k.normal);

    const Polyline2D repeated(std::vector<double2>{{2, 2}, {2, 2}, {2, 2}});
    EXPECT_TRUE(isNear(repeated.pointAt(0.5), {2, 2}));
    EXPECT_EQ(repeated.curveLength(), 0);
    // Equal vertices are not merged, so three repeated points still give four key points, although
    // the length is 0.
    EXPECT_EQ(repeated.keyPoints()->size(), 4u);
}

// Factories refuse in the way their return type allows: the three-point arc comes back empty, and
// those that may find several arcs return an empty list. The two-point factory returns an arc by
// value and cannot refuse, so equal points give an arc of radius 0.
TEST_F(DegenerateCurves, FactoriesRefuseWhatCannotBeBuilt) {
    EXPECT_FALSE(Arc2D::arcTrough3Points({kNaN, 0}, {1, 0}, {0, 1}));
    // Three equal points lie on endlessly many circles, so there is no one arc to choose.
    EXPECT_FALSE(Arc2D::arcTrough3Points({1, 1}, {1, 1}, {1, 1}));
    EXPECT_TRUE(Arc2D::arcs2PointsAndRadius({0, 0}, {2, 0}, kNaN).empty());
    EXPECT_TRUE(Arc2D::arcs2PointsAndRadius({0, 0}, {kInf, 0}, 1).empty());
    // With no distance between the points, an angle of 1 does not settle a radius.
    EXPECT_TRUE(Arc2D::arcs2PointsAndAngle({0, 0}, {0, 0}, 1).empty());
    EXPECT_TRUE(Arc2D::arcsStartPointRadiusAngle({0, 0}, 0, 1, {1, 0}).empty());
    // The two-point arc of one point is a point: it has no directions to offer.
    const Arc2D dot = Arc2D::arcTrough2Points({1, 1}, {1, 1});
    EXPECT_EQ(dot.radius, 0);
    const auto dotKeys = dot.keyPoints();
    for (const auto& k : *dotKeys) EXPECT_FALSE(k.tangent || k.normal);
    // The list is present but empty, the same answer the other arcs without a usable radius give.
    EXPECT_TRUE(dot.flatten()->empty());
}
