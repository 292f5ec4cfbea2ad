// The analytic 3D curves: flattening in world coordinates at the display tolerances,
// single-precision flattening, and mapping into a work plane as 2D curves.
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/geometry3d/arc3d.h"
#include "engine/geometry3d/circle3d.h"
#include "engine/geometry3d/segment3d.h"
#include "engine/workplane.h"
#include "tests/engine/geometry2d/curvetesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace zp;
using zp::test::isNear;

namespace {

// Checks how 3D segments, circles and arcs turn into point lists and into 2D curves. The
// flattening tests hand the points of circular curves to expectOnCircle, which measures them chord
// by chord, while sweptAngle adds up the whole turn; both are needed, since points can lie on the
// circle and still stop short of its end. The mapping tests call transformTo2D with a work plane,
// cast the result to the expected 2D class and compare its geometry, its flags and its id. The
// chord and angle limits come from the default flattening configuration.
constexpr double kPi = std::numbers::pi;

class Curves3D : public zp::test::CurveFixture {};

::testing::AssertionResult isNear3(double3 actual, double3 expected, double tolerance = 1e-12) {
    // A NaN distance makes this comparison false, so a NaN point is reported as not near instead
    // of slipping through.
    if (simd::distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within "
                                         << tolerance << " of (" << expected.x << ", " << expected.y << ", "
                                         << expected.z << ")";
}

// The frame equals the world axes, so a mapped point is simply the world x and y.
const Workplane kWorldXY = Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});

// Infinities fail as well as NaN, and an empty list passes, so callers that need points must check
// the count themselves.
bool allFinite(std::vector<double3> const& points) {
    for (const auto& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    return true;
}

// A flattened circular curve: every point on the circle and in its plane, each chord
// within the chord tolerance of the circle and within the largest step angle.
void expectOnCircle(std::vector<double3> const& points, double3 center, double3 normal, double radius,
                    std::string const& what) {
    const auto tolerances = zp::test::defaultFlatteningConfiguration();
    // With a unit normal the dot product below is a true distance from the plane, so its tolerance
    // means the same for each case.
    const double3 n = simd::normalize(normal);
    // One point has no chord to measure. The ASSERT returns from this helper only; the calling
    // test runs on.
    ASSERT_GE(points.size(), 2u) << what;
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(simd::distance(points[i], center), radius, 1e-12) << what << " point " << i;
        EXPECT_NEAR(simd::dot(points[i] - center, n), 0.0, 1e-12) << what << " point " << i;
        if (i == 0) continue;
        const double3 mid = (points[i - 1] + points[i]) * 0.5;
        // The gap between chord and arc is widest at the chord's middle. On a unit circle a 90
        // degree step puts that middle 0.7071 from the centre, a gap of 0.2929.
        EXPECT_LE(radius - simd::distance(mid, center), tolerances.maxMeshChordalError + 1e-12) << what << " chord " << i;
        // A chord is 2r sin(step / 2), solved here for the step: on a unit circle a chord of
        // 1.4142 gives 2 asin(0.7071), a quarter turn. The min keeps a chord that rounding makes
        // longer than the diameter from turning asin into NaN.
        const double step = 2 * std::asin(std::min(1.0, simd::distance(points[i - 1], points[i]) / (2 * radius)));
        EXPECT_LE(step, tolerances.maxMeshAngleError + 1e-9) << what << " chord " << i;
        // Counter-clockwise about the normal: each step turns the right way.
        EXPECT_GT(simd::dot(simd::cross(points[i - 1] - center, points[i] - center), n), 0) << what << " chord " << i;
    }
}

// The angle the flattened polyline sweeps about the centre.
double sweptAngle(std::vector<double3> const& points, double3 center) {
    // acos yields angles without a sign, from 0 to half a turn, so the sum tells how far the
    // polyline runs but not which way. expectOnCircle covers the direction.
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double3 a = simd::normalize(points[i - 1] - center), b = simd::normalize(points[i] - center);
        // Two nearly equal unit vectors can have a dot product just above 1 through rounding;
        // without the clamp acos would return NaN and spoil the sum.
        total += std::acos(std::clamp(simd::dot(a, b), -1.0, 1.0));
    }
    return total;
}

}  // namespace

TEST_F(Curves3D, SegmentsFlattenToTheirEndsAndMapByDroppingTheNormalPart) {
    Segment3D segment({0, 0, 0}, {1, 2, 3});
    // The id is set to something other than zero so that the zero id expected of the mapped
    // segment shows it was not copied.
    segment.zephanId = ZephanId(ZephanId::Type::Edge, 4, 9);
    segment.kernelTag = 77;
    const auto points = segment.flatten();
    ASSERT_EQ(points->size(), 2u);
    EXPECT_EQ((*points)[0], (double3{0, 0, 0}));
    EXPECT_EQ((*points)[1], (double3{1, 2, 3}));

    const struct {
        std::string plane;
        Workplane workplane;
        double2 start, end;
    } cases[] = {
        {"world xy", kWorldXY, {0, 0}, {1, 2}},
        {"xy raised by 5", Workplane::fromAxes({0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), {0, 0}, {1, 2}},
        {"shifted, x along world y", Workplane::fromAxes({1, 1, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), {-1, 1}, {1, 0}},
    };
    // For the shifted plane the start minus the origin is (-1, -1, 0). Its part along x (0, 1, 0)
    // is -1 and along y (-1, 0, 0) is 1, hence (-1, 1). The end gives (0, 1, 3), hence (1, 0), and
    // the 3 along the normal is dropped.
    for (const auto& c : cases) {
        const auto mapped = segment.transformTo2D(c.workplane);
        const auto* s = dynamic_cast<Segment2D const*>(mapped.get());
        // The cast gives null for any other curve class, so this has to stop the test before s is
        // dereferenced.
        ASSERT_NE(s, nullptr) << c.plane;
        EXPECT_TRUE(isNear(s->startPoint, c.start, 1e-12)) << c.plane;
        EXPECT_TRUE(isNear(s->endPoint, c.end, 1e-12)) << c.plane;
        EXPECT_TRUE(s->zephanId.isZero()) << c.plane;
        EXPECT_FALSE(s->isConstruction || s->isReversed) << c.plane;
    }
}

TEST_F(Curves3D, FlattenFloatIsSinglePrecisionWithZeroFourthComponent) {
    // 1e6 + 0.3 has no exact float: floats there are 0.0625 apart, so it becomes 1000000.3125. The
    // expected value goes through the same cast, which lets the comparison be exact.
    const Segment3D segment({0.1, -2, 3}, {1, 2, 1e6 + 0.3});
    const auto points = segment.flattenFloat();
    ASSERT_EQ(points->size(), 2u);
    EXPECT_EQ((*points)[0], float4(0.1f, -2.0f, 3.0f, 0.0f));
    EXPECT_EQ((*points)[1], float4(1.0f, 2.0f, float(1e6 + 0.3), 0.0f));

    const Arc3D arc({0, 0, 0}, {0, 0, 1}, 1, {1, 0, 0}, {0, 1, 0});
    const auto precise = arc.flatten();
    const auto single = arc.flattenFloat();
    // Equal counts are required first, because the loop indexes both lists with one counter.
    ASSERT_EQ(single->size(), precise->size());
    for (std::size_t i = 0; i < precise->size(); ++i) {
        const auto& p = (*precise)[i];
        EXPECT_EQ((*single)[i], float4(float(p.x), float(p.y), float(p.z), 0.0f)) << i;
    }
}

TEST_F(Curves3D, CirclesFlattenOnTheirCircleWithinTheDisplayTolerances) {
    const struct {
        std::string what;
        Circle3D circle;
    } cases[] = {
        {"about world z", Circle3D({1, 2, 3}, {0, 0, 1}, 2)},
        {"tilted", Circle3D({-1, 0.5, 2}, simd::normalize(double3{1, 1, 1}), 2)},
        {"facing down", Circle3D({0, 0, 0}, {0, 0, -1}, 0.5)},
    };
    for (const auto& c : cases) {
        const auto points = c.circle.flatten();
        // The circle's own normal sets the direction, so the circle facing down has to run
        // clockwise as seen from above.
        expectOnCircle(*points, c.circle.center, c.circle.normal, c.circle.radius, c.what);
        EXPECT_TRUE(isNear3(points->front(), points->back())) << c.what << ": closed";
        // A closed list alone could also be a single repeated point; the sum of a full turn rules
        // that out.
        EXPECT_NEAR(sweptAngle(*points, c.circle.center), 2 * kPi, 1e-9) << c.what;
    }
}

TEST_F(Curves3D, CirclesMapOntoAParallelPlaneWithTheirRadius) {
    Circle3D circle({1, 2, 3}, {0, 0, 1}, 2);
    // The flag and the id are both set to non-default values because they are treated differently:
    // the flag has to reach the 2D circle, the id must not.
    circle.isReversed = true;
    circle.zephanId = ZephanId(ZephanId::Type::Edge, 4, 9);
    // Parallel to the circle, 5 units above it, origin off the circle's axis.
    const auto mapped = circle.transformTo2D(Workplane::fromOriginAndNormal({4, -1, 8}, {0, 0, 1}));
    const auto* c = dynamic_cast<Circle2D const*>(mapped.get());
    ASSERT_NE(c, nullptr);
    // The centre minus the plane's origin is (1, 2, 3) - (4, -1, 8) = (-3, 3, -5). The first two
    // parts are the 2D centre and the -5 along the normal falls away.
    EXPECT_TRUE(isNear(c->center, {-3, 3}, 1e-12));
    // Compared exactly: a parallel plane changes no lengths, so the radius must come through
    // without rounding.
    EXPECT_EQ(c->radius, 2.0);
    EXPECT_TRUE(c->isReversed);
    EXPECT_FALSE(c->isConstruction);
    EXPECT_TRUE(c->zephanId.isZero());
}

TEST_F(Curves3D, ArcsRunCounterClockwiseAboutTheirNormal) {
    // The first two arcs share centre and ends and differ only in the normal. About -z the arc
    // leaves (1, 0, 0) towards (0, -1, 0), passes (-1, 0, 0) after 180 degrees and ends at (0, 1,
    // 0) after 270. For the half turn both ways round are equally long, so only the inside point
    // tells them apart.
    const struct {
        std::string what;
        Arc3D arc;
        double sweep;
        double3 inside;  // a point the arc passes near its middle
    } cases[] = {
        {"quarter about +z", Arc3D({0, 0, 0}, {0, 0, 1}, 1, {1, 0, 0}, {0, 1, 0}), kPi / 2,
         {std::sqrt(0.5), std::sqrt(0.5), 0}},
        {"same ends about -z", Arc3D({0, 0, 0}, {0, 0, -1}, 1, {1, 0, 0}, {0, 1, 0}), 3 * kPi / 2, {-1, 0, 0}},
        {"half in a slanted plane", Arc3D({1, 1, 1}, simd::normalize(double3{0, 1, 1}), 2, {3, 1, 1}, {-1, 1, 1}), kPi,
         double3{1, 1, 1} + 2.0 * simd::normalize(double3{0, 1, -1})},
    };
    for (const auto& c : cases) {
        const auto points = c.arc.flatten();
        // The radius is measured from the centre to the start point instead of read from the arc's
        // stored value.
        expectOnCircle(*points, c.arc.center, c.arc.normal, simd::distance(c.arc.center, c.arc.startPoint), c.what);
        EXPECT_TRUE(isNear3(points->front(), c.arc.startPoint)) << c.what;
        EXPECT_TRUE(isNear3(points->back(), c.arc.endPoint)) << c.what;
        EXPECT_NEAR(sweptAngle(*points, c.arc.center), c.sweep, 1e-9) << c.what;
        double nearest = 1e9;
        for (const auto& p : *points) nearest = std::min(nearest, simd::distance(p, c.inside));
        // The polyline need not have a vertex exactly at the inside point, so a loose 0.1 is
        // enough. The half arc run the wrong way would come no nearer than its ends, about 2.83
        // away.
        EXPECT_LT(nearest, 0.1) << c.what;
    }
}

// The 2D image runs counter-clockwise in the plane's frame whatever the arc's normal:
// seen from the other side the same end points bound the other three quarters.
TEST_F(Curves3D, ArcsMapIntoAPlaneCounterClockwiseInItsFrame) {
    Arc3D arc({0, 0, 0}, {0, 0, 1}, 1, {1, 0, 0}, {0, 1, 0});
    arc.isReversed = true;
    const struct {
        std::string plane;
        Workplane workplane;
        double sweep;
    } cases[] = {
        {"normal +z", kWorldXY, kPi / 2},
        {"normal -z", Workplane::fromOriginAndNormal({0, 0, 0}, {0, 0, -1}), 3 * kPi / 2},
        {"normal -z, 5 below", Workplane::fromOriginAndNormal({0, 0, -5}, {0, 0, -1}), 3 * kPi / 2},
    };
    // The arc stays the same and only the plane changes. From +z the turn from start to end is 90
    // degrees counter-clockwise; from -z that turn looks clockwise, so going counter-clockwise
    // from the same start to the same end takes 270. Moving the plane along its normal changes
    // nothing.
    for (const auto& c : cases) {
        const auto mapped = arc.transformTo2D(c.workplane);
        const auto* a = dynamic_cast<Arc2D const*>(mapped.get());
        ASSERT_NE(a, nullptr) << c.plane;
        EXPECT_NEAR(a->arcAngle(), c.sweep, 1e-12) << c.plane;
        // With radius 1 the length equals the angle in radians, so the same number serves for
        // both.
        EXPECT_NEAR(a->curveLength(), c.sweep, 1e-12) << c.plane;
        EXPECT_EQ(a->radius, 1.0) << c.plane;
        EXPECT_TRUE(a->isReversed) << c.plane;
        EXPECT_FALSE(a->isConstruction) << c.plane;
        EXPECT_TRUE(a->zephanId.isZero()) << c.plane;
        // The mapped points are the 3D ones seen in the plane's frame.
        EXPECT_TRUE(isNear(a->startPoint, mapIntoWorkplane(arc.startPoint, c.workplane), 1e-12)) << c.plane;
        // Start stays start and end stays end even when the plane faces the other way; swapping
        // them would turn 270 degrees back into 90.
        EXPECT_TRUE(isNear(a->endPoint, mapIntoWorkplane(arc.endPoint, c.workplane), 1e-12)) << c.plane;
    }
}

TEST_F(Curves3D, ArcRadiusIsTheDistanceFromCentreToStart) {
    // The stored radius of 5 contradicts the start point, which is 1 from the centre. Mapping and
    // flattening both have to follow the points, or the curve would miss its own ends.
    const Arc3D arc({0, 0, 0}, {0, 0, 1}, 5.0, {1, 0, 0}, {0, 1, 0});
    const auto mapped = arc.transformTo2D(kWorldXY);
    EXPECT_EQ(dynamic_cast<Arc2D const&>(*mapped).radius, 1.0);
    expectOnCircle(*arc.flatten(), arc.center, arc.normal, 1.0, "stored radius 5");
}

// Degenerate kernel data draws nothing rather than NaN points.
TEST_F(Curves3D, DegenerateCurvesFlattenWithoutNaN) {
    // Each entry lacks something the flattening needs: a radius, a plane to turn in, or a start
    // direction within that plane. Holding them as Geometry3D lets one loop cover arcs and
    // circles.
    const struct {
        std::string what;
        std::shared_ptr<Geometry3D> curve;
    } empty[] = {
        {"arc of zero radius", std::make_shared<Arc3D>(double3{1, 1, 1}, double3{0, 0, 1}, 0, double3{1, 1, 1},
                                                       double3{1, 1, 1})},
        {"arc with a zero normal",
         std::make_shared<Arc3D>(double3{0, 0, 0}, double3{0, 0, 0}, 1, double3{1, 0, 0}, double3{0, 1, 0})},
        {"arc whose start lies along its normal",
         std::make_shared<Arc3D>(double3{0, 0, 0}, double3{0, 0, 1}, 1, double3{0, 0, 1}, double3{0, 1, 0})},
        {"circle with a zero normal", std::make_shared<Circle3D>(double3{0, 0, 0}, double3{0, 0, 0}, 1)},
        {"circle of zero radius", std::make_shared<Circle3D>(double3{0, 0, 0}, double3{0, 0, 1}, 0)},
    };
    for (const auto& c : empty) {
        EXPECT_TRUE(c.curve->flatten()->empty()) << c.what;
        EXPECT_TRUE(c.curve->flattenFloat()->empty()) << c.what;
    }

    // Coincident ends follow the 2D arc: a whole turn, every point on the circle.
    const Arc3D closed({0, 0, 0}, {0, 0, 1}, 1, {1, 0, 0}, {1, 0, 0});
    const auto points = closed.flatten();
    EXPECT_TRUE(allFinite(*points));
    // The helper also demands at least two points and a forward turn at each chord, so an empty
    // list or a repeated point would fail here.
    expectOnCircle(*points, closed.center, closed.normal, 1.0, "coincident ends");
}
