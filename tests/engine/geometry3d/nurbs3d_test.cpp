// The 3D NURBS curve: flattening within the display tolerances and exactly to its
// ends, mapping into a work plane as the 2D curve of the same shape, evaluation,
// location and reversal, and empty results without leftovers for refused forms.
#include "engine/base/scopeguard.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry3d/nurbs3d.h"
#include "engine/workplane.h"
#include "tests/engine/geometry2d/nurbstesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using namespace zp;
using zp::test::isNear;

namespace {

// Tests a 3D NURBS curve from its standard form through flattening, mapping to 2D, evaluation and
// reversal. The helpers build forms with known shapes, and placedInto carries flat ones into a
// tilted plane, so that the results can be compared with a circle's geometry or with the 2D form
// they started from. Tests that expect a failure run inside printed(), which returns the text
// written meanwhile, and check both the empty result and the report. The last test spoils a good
// form in one way at a time and checks that the curve keeps its data.
class Nurbs3DTest : public zp::test::NurbsFixture {};

::testing::AssertionResult isNear3(std::optional<double3> actual, double3 expected, double tolerance = 1e-12) {
    // Taking an optional lets callers pass the result of pointAt directly; a missing point becomes
    // a failed check instead of a dereference of nothing.
    if (!actual) return ::testing::AssertionFailure() << "no point";
    if (simd::distance(*actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual->x << ", " << actual->y << ", " << actual->z
                                         << ") is not within " << tolerance << " of (" << expected.x << ", "
                                         << expected.y << ", " << expected.z << ")";
}

// Fills a form without weights, three numbers per vertex. The knots are distinct values with their
// multiplicities held apart, and nothing is checked here. For a valid form the multiplicities add
// up to vertices + degree + 1; openCubic3D has 5 + 3 + 1 = 9 = 4 + 1 + 4.
NurbsStandardForm form(int degree, std::vector<double> vertex, std::vector<double> knot, std::vector<int32_t> mult) {
    NurbsStandardForm f;
    f.degree = degree;
    f.vertexDim = 3;
    f.vertex = std::move(vertex);
    // The count has to be taken before the knots are moved out on the next line.
    f.nKnots = int32_t(knot.size());
    f.knot = std::move(knot);
    f.knotMult = std::move(mult);
    return f;
}

// A non-planar open cubic from (0, 0, 0) to (4, 0, 1), knots 0..1.
NurbsStandardForm openCubic3D() {
    return form(3, {0, 0, 0, 1, 2, 0.5, 2, -1, 1, 3, 1, 0, 4, 0, 1}, {0, 0.5, 1}, {4, 1, 4});
}

// The exact quarter circle of radius r about the origin in the xy plane, from (r, 0) to (0, r).
NurbsStandardForm quarterCircle(double r) {
    const double w = std::sqrt(0.5);
    // Vertices are stored multiplied by their weight: the middle corner (r, r) with w = 0.7071 is
    // kept as (r w, r w, 0, w). At t = 0.5 x is (r / 4 + r w / 2) / (1 / 2 + w / 2) = 0.7071 r,
    // which lies on the circle.
    NurbsStandardForm f = form(2, {r, 0, 0, 1, r * w, r * w, 0, w, 0, r, 0, 1}, {0, 1}, {3, 3});
    // form() assumes three numbers per vertex, so both the dimension and the rational flag have to
    // be set for the weights to be read as such.
    f.vertexDim = 4;
    f.isRational = true;
    return f;
}

// A closed cubic through the wrap of four points: its first three vertices repeat at
// the end and its unwrapped knots step by 1/4, so one period runs over [0, 1].
NurbsStandardForm periodicCubic(std::vector<double3> const& points) {
    std::vector<double> vertex;
    for (std::size_t i = 0; i < points.size() + 3; ++i) {
        // The modulo starts over at the first point, so four points give seven vertices: 0, 1, 2,
        // 3, 0, 1, 2.
        const double3 p = points[i % points.size()];
        vertex.insert(vertex.end(), {p.x, p.y, p.z});
    }
    std::vector<double> knot;
    // Seven vertices of degree 3 need 7 + 3 + 1 = 11 knots, here from -0.75 to 1.75. The step of
    // 1/4 fits four points only: n points would give a period from 0 to n / 4.
    for (int i = 0; i < int(points.size()) + 7; ++i) knot.push_back((i - 3) / 4.0);
    NurbsStandardForm f = form(3, vertex, knot, std::vector<int32_t>(knot.size(), 1));
    f.isPeriodic = f.isClosed = true;
    return f;
}

// A tilted work plane away from the origin.
Workplane tiltedPlane() {
    // The two directions have a dot product of zero before they are scaled, so with the cross
    // product they form a right-handed frame of unit axes.
    const double3 x = simd::normalize(double3{1, 1, 0}), y = simd::normalize(double3{-1, 1, 1});
    return Workplane::fromAxes({0.5, -2, 3}, x, y, simd::cross(x, y));
}

// A 2D form (z = 0) carried into world space by the plane's toWorld matrix.
NurbsStandardForm placedInto(NurbsStandardForm f, Workplane const& plane) {
    // The stride is 3 without weights and 4 with them, and the weight is read as the fourth
    // number, so a rational form must have dimension 4.
    const std::size_t dim = std::size_t(f.vertexDim);
    for (std::size_t i = 0; i < f.vertex.size(); i += dim) {
        const double w = f.isRational ? f.vertex[i + 3] : 1.0;
        // The matrix also shifts by the plane's origin, so it needs the real point. The weight is
        // divided out first and multiplied back afterwards; moving the stored values as they are
        // would shift a vertex of weight 0.7 too far.
        const double4 p = plane.toWorld * double4(f.vertex[i] / w, f.vertex[i + 1] / w, f.vertex[i + 2] / w, 1);
        f.vertex[i] = p.x * w;
        f.vertex[i + 1] = p.y * w;
        f.vertex[i + 2] = p.z * w;
    }
    return f;
}

std::vector<double> parametersBetween(double t0, double t1, int n) {
    std::vector<double> ts;
    // Gives n + 1 values with both ends included: 0 to 1 with n = 8 yields 0, 0.125 and so on up
    // to 1.
    for (int i = 0; i <= n; ++i) ts.push_back(t0 + (t1 - t0) * i / n);
    return ts;
}

}  // namespace

TEST_F(Nurbs3DTest, FlatteningKeepsTheToleranceAndEndsExactlyAtTheCurveEnds) {
    // The quarter circle, exact as a rational curve, tilted into 3D: every chord can be measured.
    const Workplane plane = tiltedPlane();
    const double r = 2;
    Nurbs3D arc(placedInto(quarterCircle(r), plane));
    struct Setting {
        const char* name;
        double chordal, angle;
    };
    // A chord over the angle a strays about r a^2 / 8 from the circle. With r = 2 and 1e-4 that
    // allows about 0.02 radians, far below pi / 30, so the chord limit rules. With 0.01 it allows
    // about 0.2, so the angle limit of 0.1 rules.
    const Setting settings[] = {{"chord error decides", 1e-4, std::numbers::pi / 30}, {"angle decides", 0.01, 0.1}};
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        ZephanConfiguration configuration = zp::test::defaultFlatteningConfiguration();
        configuration.maxMeshChordalError = s.chordal;
        configuration.maxMeshAngleError = s.angle;
        // The arc was built before the loop, so flatten has to follow the configuration in force
        // when it is called. The second setting also applies to the curves flattened after the
        // loop.
        engine().setConfiguration(configuration);
        const auto points = arc.flatten();
        // The angle limit of 0.1 needs at least 16 steps for a quarter turn of 1.5708, and the
        // tighter chord limit needs about 79.
        ASSERT_GE(points->size(), 16u);
        // The ends are compared without a tolerance, so that curves which share an end also share
        // the flattened point.
        EXPECT_EQ(points->front(), *arc.pointAt(0));
        EXPECT_EQ(points->back(), *arc.pointAt(1));
        EXPECT_TRUE(isNear3(points->back(), plane.origin + r * plane.yAxis, 1e-12));
        double swept = 0;
        for (std::size_t i = 0; i < points->size(); ++i) {
            const double3 p = (*points)[i];
            EXPECT_NEAR(simd::distance(p, plane.origin), r, 1e-9) << "point " << i;
            EXPECT_NEAR(simd::dot(p - plane.origin, plane.normal), 0, 1e-9) << "point " << i;
            if (i == 0) continue;
            const double3 q = (*points)[i - 1];
            // The middle of a chord lies inside the circle, and its missing distance to the radius
            // is the chord's error.
            const double sagitta = r - simd::distance((p + q) * 0.5, plane.origin);
            EXPECT_LE(sagitta, s.chordal + 1e-9) << "chord " << i;
            const double step = 2 * std::asin(std::min(1.0, simd::distance(p, q) / (2 * r)));
            EXPECT_LE(step, s.angle + 1e-9) << "chord " << i;
            swept += step;
        }
        // Without the total, points crowded into part of the arc could satisfy each chord check.
        EXPECT_NEAR(swept, std::numbers::pi / 2, 1e-3);
    }

    // A closed non-planar curve closes exactly, on the curve all the way.
    Nurbs3D loop(periodicCubic({{0, 0, 0}, {2, 0, 1}, {2, 1, 0}, {0, 1.5, -1}}));
    const auto closed = loop.flatten();
    ASSERT_GE(closed->size(), 10u);
    EXPECT_EQ(closed->front(), closed->back());
    // A periodic curve does not pass through its vertices, so the start is compared with the
    // evaluated point. At t = 0 that is (P0 + 4 P1 + P2) / 6 = (5/3, 1/6, 2/3), not (0, 0, 0).
    EXPECT_EQ(closed->front(), *loop.pointAt(0));
    for (const double3& p : *closed) EXPECT_TRUE(loop.parametersAt(p, 0)) << p.x << ", " << p.y << ", " << p.z;

    // Single precision: the same points with w = 0. isReversed is not applied.
    Nurbs3D cubic(openCubic3D());
    cubic.isReversed = true;
    const auto doubles = cubic.flatten();
    const auto floats = cubic.flattenFloat();
    ASSERT_EQ(floats->size(), doubles->size());
    // The list still starts at the form's first vertex although isReversed is set; code that needs
    // the edge's direction has to apply the flag itself.
    EXPECT_EQ(doubles->front(), (double3{0, 0, 0}));
    EXPECT_TRUE(isNear3(doubles->back(), {4, 0, 1}));
    EXPECT_EQ(floats->back(), (float4{4, 0, 1, 0}));
}

TEST_F(Nurbs3DTest, APlanarCurveMappedOntoItsPlaneIsThe2DCurveBuiltDirectly) {
    const Workplane plane = tiltedPlane();
    struct Case {
        const char* name;
        NurbsStandardForm flat;  // in the plane's frame, z = 0
    };
    const Case cases[] = {
        {"open cubic", form(3, {0, 0, 0, 1, 2, 0, 2, -1, 0, 3, 1, 0, 4, 0, 0}, {0, 0.5, 1}, {4, 1, 4})},
        {"rational quarter circle", quarterCircle(1.5)},
        {"periodic cubic", periodicCubic({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1.5, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id, the tag 77 and the reversal flag are given values other than the defaults, so
        // the checks below can tell what the mapping carries over and what it drops.
        Nurbs3D curve(placedInto(c.flat, plane), ZephanId(ZephanId::Type::Edge, 4, 9), 77, true);
        // Placing the flat form into the plane and mapping it back is a round trip, so the result
        // can be compared number by number with the form it started from.
        auto mapped = std::dynamic_pointer_cast<Nurbs2D>(curve.transformTo2D(plane));
        ASSERT_TRUE(mapped);
        const Nurbs2D direct(c.flat);
        const NurbsStandardForm& got = mapped->standardForm;
        EXPECT_EQ(got.degree, c.flat.degree);
        EXPECT_EQ(got.isRational, c.flat.isRational);
        EXPECT_EQ(got.isPeriodic, c.flat.isPeriodic);
        EXPECT_EQ(got.knotMult, c.flat.knotMult);
        ASSERT_EQ(got.knot.size(), c.flat.knot.size());
        for (std::size_t i = 0; i < got.knot.size(); ++i) EXPECT_NEAR(got.knot[i], c.flat.knot[i], 1e-12);
        // Sizes are asserted before the element loop, which would otherwise read past the shorter
        // list.
        ASSERT_EQ(got.vertex.size(), c.flat.vertex.size());
        for (std::size_t i = 0; i < got.vertex.size(); ++i) EXPECT_NEAR(got.vertex[i], c.flat.vertex[i], 1e-12) << i;
        // Equal points at equal parameters show that the mapping keeps the parametrisation and not
        // just the shape.
        for (double t : parametersBetween(0, 1, 8)) EXPECT_TRUE(isNear(mapped->pointAt(t), *direct.pointAt(t), 1e-12));
        EXPECT_TRUE(mapped->isReversed) << "the edge's sense carries over";
        EXPECT_FALSE(mapped->isConstruction);
        EXPECT_EQ(mapped->zephanId, ZephanId{});
        EXPECT_TRUE(mapped->interpolationPoints.empty());
    }
}

TEST_F(Nurbs3DTest, MappingProjectsOntoThePlaneAndGivesPolylinesForDegreeOne) {
    // A curve 5 above the world xy plane lands in the plane: the 2D curve is found by its own points.
    NurbsStandardForm lifted = openCubic3D();
    // Index 2 is the first z and each vertex takes three numbers, so only the heights are raised.
    for (std::size_t i = 2; i < lifted.vertex.size(); i += 3) lifted.vertex[i] += 5;
    Nurbs3D high(lifted);
    const Workplane worldXY = Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    auto mapped = std::dynamic_pointer_cast<Nurbs2D>(high.transformTo2D(worldXY));
    ASSERT_TRUE(mapped);
    // The height has to be exactly zero, not merely small, since the result is a curve in the
    // plane.
    for (std::size_t i = 2; i < mapped->standardForm.vertex.size(); i += 3) EXPECT_EQ(mapped->standardForm.vertex[i], 0);
    const double3 world = *high.pointAt(0.4);
    EXPECT_TRUE(isNear(mapped->pointAt(0.4), {world.x, world.y}, 1e-12));
    auto located = mapped->parametersAt({world.x, world.y}, 0);
    ASSERT_TRUE(located);
    // The parameter found on the 2D curve is the one the 3D point was taken at, so a parameter can
    // be used on either curve.
    EXPECT_NEAR(located->front(), 0.4, 1e-7);

    // Degree 1 without weights: the vertices in the plane's frame.
    const Workplane plane = tiltedPlane();
    NurbsStandardForm chain = form(1, {0, 0, 0, 1, 0, 0, 1, 1, 1}, {0, 0.5, 1}, {2, 1, 2});
    // The corners keep the form's order for both values of the flag; only the flag on the polyline
    // changes.
    for (bool reversed : {false, true}) {
        Nurbs3D straight(chain);
        straight.isReversed = reversed;
        auto polyline = std::dynamic_pointer_cast<Polyline2D>(straight.transformTo2D(plane));
        ASSERT_TRUE(polyline);
        ASSERT_EQ(polyline->points->size(), 3u);
        const std::vector<double3> corners = straight.controlPoints();
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(isNear((*polyline->points)[i], mapIntoWorkplane(corners[i], plane), 1e-12));
        EXPECT_EQ(polyline->isReversed, reversed);
    }
    // A plane with no normal has no frame to map into: nothing, reported, nothing left over.
    const Workplane degenerate = Workplane::fromOriginAndNormal({1, 2, 3}, {0, 0, 0});
    std::string out = printed([&] { EXPECT_FALSE(high.transformTo2D(degenerate)); });
    EXPECT_NE(out, "");

    // Degree 1 with weights stays a NURBS curve.
    NurbsStandardForm weighted = chain;
    weighted.vertexDim = 4;
    weighted.isRational = true;
    // With the weights divided out the corners are (0, 0, 0), (1, 0, 0) and (1, 1, 1), the same as
    // the chain. The weights still matter: halfway through the first span x is 1 / 1.5 = 0.667
    // instead of 0.5.
    weighted.vertex = {0, 0, 0, 1, 2, 0, 0, 2, 1, 1, 1, 1};
    EXPECT_TRUE(std::dynamic_pointer_cast<Nurbs2D>(Nurbs3D(weighted).transformTo2D(plane)));
    // Equal weights are no weights: the same corners as a polyline.
    NurbsStandardForm even = weighted;
    // Each vertex has weight 2, so (2, 0, 0, 2) stands for (1, 0, 0). A common factor cancels at
    // each parameter, and the curve is as plain as the unweighted chain.
    even.vertex = {0, 0, 0, 2, 2, 0, 0, 2, 2, 2, 2, 2};
    auto evenLine = std::dynamic_pointer_cast<Polyline2D>(Nurbs3D(even).transformTo2D(plane));
    ASSERT_TRUE(evenLine);
    ASSERT_EQ(evenLine->points->size(), 3u);
    const double3 evenCorners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(isNear((*evenLine->points)[i], mapIntoWorkplane(evenCorners[i], plane), 1e-12));
}

TEST_F(Nurbs3DTest, EvaluationLocationAndReversal) {
    Nurbs3D cubic(openCubic3D());
    const double3 at = *cubic.pointAt(0.3);
    auto found = cubic.parametersAt(at, 0);
    ASSERT_TRUE(found);
    // The result is a list because a curve may pass through one point more than once; here a
    // single pass is expected.
    ASSERT_EQ(found->size(), 1u);
    EXPECT_NEAR(found->front(), 0.3, 1e-9);
    EXPECT_EQ(cubic.parametersAt(at, 1), found) << "the tolerance is not used";
    // No vertex of the cubic has y above 2, and a curve without weights stays within the hull of
    // its vertices, so it cannot reach y = 5.
    std::string out = printed([&] { EXPECT_FALSE(cubic.parametersAt({0.5, 5, 0}, 0)); });
    EXPECT_NE(out.find("nurbs3d.cpp:"), std::string::npos) << out;

    // Tangent and normal are unit vectors; a straight curve has no normal.
    EXPECT_NEAR(simd::length(*cubic.tangentAt(0.3)), 1, 1e-12);
    // A dot product of 1 between unit vectors means the same direction, so a tangent pointing
    // backwards would fail.
    EXPECT_NEAR(simd::dot(*cubic.tangentAt(0.3), simd::normalize(*cubic.firstDerivativeAt(0.3))), 1, 1e-12);
    EXPECT_NEAR(simd::length(*cubic.normalAt(0.3)), 1, 1e-12);
    Nurbs3D diagonal(form(1, {0, 0, 0, 1, 2, 3}, {0, 1}, {2, 2}));
    EXPECT_TRUE(isNear3(diagonal.tangentAt(0.5), simd::normalize(double3{1, 2, 3})));
    // The direction of a straight line never changes, so there is no side for a normal to point
    // to; the result is empty instead of a zero or NaN vector.
    EXPECT_FALSE(diagonal.normalAt(0.5));
    EXPECT_FALSE(diagonal.pointAt(1.5)) << "outside the curve's range";

    diagonal.zephanId = ZephanId(ZephanId::Type::Edge, 4, 9);
    diagonal.kernelTag = 77;
    auto back = diagonal.reverse();
    ASSERT_TRUE(back);
    // The reversed curve is evaluated at its own first knot, so the check does not rely on which
    // range reverse() gives the knots.
    EXPECT_TRUE(isNear3(back->pointAt(back->standardForm.knot.front()), {1, 2, 3}));
    EXPECT_EQ(back->zephanId, ZephanId{});
    EXPECT_TRUE(isNear3(diagonal.pointAt(0), {0, 0, 0})) << "the curve itself is unchanged";
    auto copy = diagonal.clone();
    EXPECT_EQ(copy->standardForm, diagonal.standardForm);
    // The copy keeps the form but not the tag 77, so it does not pass for the same kernel object
    // as the original.
    EXPECT_EQ(copy->kernelTag, 0);

    NurbsStandardForm rational = form(1, {2, 4, 6, 2, 1, 1, 1, 1}, {0, 1}, {2, 2});
    rational.vertexDim = 4;
    rational.isRational = true;
    // The vertices come back as stored, without dividing by the weight: (2, 4, 6) with weight 2
    // stays (2, 4, 6), not (1, 2, 3). A caller that wants positions has to divide itself.
    EXPECT_EQ(Nurbs3D(rational).controlPoints(), (std::vector<double3>{{2, 4, 6}, {1, 1, 1}}));
}

TEST_F(Nurbs3DTest, CurvesOverAnIntervalAndNormalisedKnots) {
    NurbsStandardForm f = openCubic3D();
    // A range of 2 to 6 with uneven spans makes a mix-up between source parameters and normalised
    // ones visible.
    f.knot = {2, 3, 6};
    Nurbs3D source(f);
    int curve = source.parasolidCurve();
    // The test has to delete the kernel curve itself. The guard does so on each way out, including
    // an early return from an ASSERT.
    auto deleteCurve = ScopeGuard([&curve] { PK_ENTITY_delete(1, &curve); });
    auto piece = Nurbs3D::makeParasolidBCurve(curve, PK_INTERVAL_s{{3, 5}});
    ASSERT_TRUE(piece);
    // The piece covers 3 to 5, so normalising turns a parameter t into (t - 3) / 2. That is why 0,
    // 0.5 and 1 are compared with the source at 3, 4 and 5.
    piece->normaliseKnots();
    EXPECT_EQ(piece->standardForm.knot.front(), 0);
    EXPECT_EQ(piece->standardForm.knot.back(), 1);
    EXPECT_TRUE(isNear3(piece->pointAt(0), *source.pointAt(3), 1e-12));
    EXPECT_TRUE(isNear3(piece->pointAt(1), *source.pointAt(5), 1e-12));
    EXPECT_TRUE(isNear3(piece->pointAt(0.5), *source.pointAt(4), 1e-12));

    std::string out = printed([&] {
        // An interval of no length and the tag 0, which names no curve, both have to give an empty
        // result.
        EXPECT_FALSE(Nurbs3D::makeParasolidBCurve(curve, PK_INTERVAL_s{{4, 4}}));
        EXPECT_FALSE(Nurbs3D::makeParasolidBCurve(0, PK_INTERVAL_s{{0, 1}}));
    });
    EXPECT_NE(out, "") << "every failure is reported";
}

TEST_F(Nurbs3DTest, FormsTheKernelRefusesGiveEmptyResults) {
    struct Case {
        const char* name;
        void (*spoil)(NurbsStandardForm&);
    };
    // Each entry breaks one rule of the form. Index 4 is the y of the second vertex, the
    // multiplicities 4 + 2 + 4 = 10 do not match the 9 that five cubic vertices need, and index 7
    // is the weight of the quarter circle's middle vertex.
    const Case cases[] = {
        {"vertex dimension 0", [](NurbsStandardForm& f) { f.vertexDim = 0; }},
        {"vertex dimension 2", [](NurbsStandardForm& f) { f.vertexDim = 2; }},
        {"coordinate not finite", [](NurbsStandardForm& f) { f.vertex[4] = std::nan(""); }},
        {"knots out of order", [](NurbsStandardForm& f) { f.knot = {0, 1, 0.5}; }},
        {"multiplicities against the vertex count", [](NurbsStandardForm& f) { f.knotMult = {4, 2, 4}; }},
        {"a zero weight",
         [](NurbsStandardForm& f) {
             f = quarterCircle(1);
             f.vertex[7] = 0;
         }},
    };
    const Workplane plane = tiltedPlane();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NurbsStandardForm spoilt = openCubic3D();
        c.spoil(spoilt);
        // The curve is built from the spoilt form, which stays at hand as the reference for the
        // comparison at the end.
        Nurbs3D curve(spoilt);
        std::string out = printed([&] {
            EXPECT_TRUE(curve.flatten()->empty());
            EXPECT_TRUE(curve.flattenFloat()->empty());
            EXPECT_FALSE(curve.pointAt(0.5));
            EXPECT_FALSE(curve.tangentAt(0.5));
            EXPECT_FALSE(curve.normalAt(0.5));
            EXPECT_FALSE(curve.parametersAt({0, 0, 0}, 0));
            EXPECT_FALSE(curve.reverse());
            EXPECT_FALSE(curve.transformTo2D(plane));
            EXPECT_EQ(curve.parasolidCurve(), 0);
            // This call returns nothing to check; its failure shows only in the knots, which must
            // not be left half rescaled.
            curve.normaliseKnots();
        });
        EXPECT_NE(out, "");
        // Compared bit for bit: a NaN coordinate must stay what it was too.
        const NurbsStandardForm& kept = curve.standardForm;
        EXPECT_EQ(kept.knot, spoilt.knot);
        EXPECT_EQ(kept.knotMult, spoilt.knotMult);
        EXPECT_EQ(kept.vertexDim, spoilt.vertexDim);
        // The sizes have to match before memcmp reads that many bytes from both buffers.
        ASSERT_EQ(kept.vertex.size(), spoilt.vertex.size());
        EXPECT_EQ(std::memcmp(kept.vertex.data(), spoilt.vertex.data(), kept.vertex.size() * sizeof(double)), 0)
            << "a failed operation leaves the curve as it was";
    }
}
