// The rules every 2D curve class shares: copies and their identity, reversal flags,
// transforms through workplane frames, 3D flattening, parameter range, derivatives.
#include "tests/engine/geometry2d/curvetesting.h"

#include "engine/workplane.h"

#include <numbers>
#include <typeinfo>

using namespace zp;
using namespace zp::test;

namespace {

// Runs the shared curve rules over the factories from everyCurveClass, so that a class added to
// that list is held to them as well. Loops build fresh curves, apply an operation and compare key
// points, flags or flattened points with values computed here by rotationZ and mapped. Key points
// stand in for the geometry, which lets one loop serve classes with different fields. Where a
// class departs from the common rule, as the line and the polyline do, the loop picks the
// expectation by name, and tests with fixed curves add exact numbers.
double4x4 rotationZ(double angle, double3 translation) {
    double4x4 m = double4x4::identity();
    m[0] = {std::cos(angle), std::sin(angle), 0, 0};
    m[1] = {-std::sin(angle), std::cos(angle), 0, 0};
    m[3] = {translation.x, translation.y, translation.z, 1};
    return m;
}

// Lifts the point to z = 0 and w = 1, then drops z and w without dividing, so it suits only
// matrices that leave w at 1.
double2 mapped(double4x4 const& m, double2 p) {
    const double4 v = m * double4(p.x, p.y, 0, 1);
    return {v.x, v.y};
}

class CurveInterface : public CurveFixture {};

}  // namespace

TEST_F(CurveInterface, CloneGivesFreshIdentityKeepsFlagsAndOwnsItsGeometry) {
    for (const auto& [name, make] : everyCurveClass()) {
        SCOPED_TRACE(name);
        auto source = make();
        // Identity and both flags get values other than their defaults, so a clone that forgot to
        // copy a flag or to reset the identity would be noticed.
        source->zephanId = {1, 7, 3};
        source->isConstruction = true;
        source->isReversed = true;
        const auto before = keyPointPositions(*source);

        auto copy = source->clone();
        // Dereferencing makes typeid report the dynamic type; a clone cut down to a base class
        // would fail here.
        EXPECT_EQ(typeid(*copy), typeid(*source));
        EXPECT_EQ(copy->zephanId, ZephanId());
        EXPECT_TRUE(copy->isConstruction);
        EXPECT_TRUE(copy->isReversed);
        EXPECT_EQ(keyPointPositions(*copy).size(), before.size());

        // Moving the copy leaves the source where it was.
        copy->transform(rotationZ(0.5, {3, 4, 0}));
        const auto after = keyPointPositions(*source);
        ASSERT_EQ(after.size(), before.size());
        // The comparison is exact because the source must not have been written to at all. A copy
        // sharing its point storage with the source would fail here.
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]);

        auto moved = source->transformClone(rotationZ(0.5, {3, 4, 0}));
        EXPECT_EQ(moved->zephanId, ZephanId());
        EXPECT_TRUE(moved->isConstruction);
        const auto movedPoints = keyPointPositions(*moved);
        ASSERT_EQ(movedPoints.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_TRUE(isNear(movedPoints[i], mapped(rotationZ(0.5, {3, 4, 0}), before[i])));
    }
}

// Reversal treats the metadata the opposite way to clone: the identity stays and the construction
// flag is cleared. The reversed flag is set, not toggled, so a curve reversed twice still carries
// it and the flag cannot be used to count reversals.
TEST_F(CurveInterface, ReverseKeepsIdentityClearsConstructionAndAlwaysMarksReversed) {
    for (const auto& [name, make] : everyCurveClass()) {
        SCOPED_TRACE(name);
        auto source = make();
        source->zephanId = {1, 7, 3};
        source->isConstruction = true;
        auto reversed = source->reverse();
        EXPECT_EQ(typeid(*reversed), typeid(*source));
        EXPECT_EQ(reversed->zephanId, ZephanId(1, 7, 3));
        EXPECT_FALSE(reversed->isConstruction);
        EXPECT_TRUE(reversed->isReversed);
        auto twice = reversed->reverse();
        EXPECT_TRUE(twice->isReversed);
        EXPECT_EQ(twice->zephanId, ZephanId(1, 7, 3));
        // The source is not touched.
        EXPECT_TRUE(source->isConstruction);
        EXPECT_FALSE(source->isReversed);
    }
}

TEST_F(CurveInterface, TransformOnWorkplaneEqualsTheComposedMatrixOnThePoints) {
    const auto from = Workplane::fromOriginAndNormal({1, 2, 3}, {1, 1, 1});
    const auto to = Workplane::fromOriginXAxisAndNormal({-2, 0, 5}, {0, 1, 0}, {1, 0, 0});
    // A rigid move in world space between the two frames.
    double4x4 move = double4x4::identity();
    // Each row of code is a column of the matrix: x goes to z, y stays and z goes to -x, a quarter
    // turn about the y axis followed by the shift in the last column.
    move[0] = {0, 0, 1, 0};
    move[1] = {0, 1, 0, 0};
    move[2] = {-1, 0, 0, 0};
    move[3] = {0.5, -1, 2, 1};
    // Read from right to left: local coordinates to world, the move in world space, then world to
    // the target's local frame. Any other order would apply the move in the wrong frame.
    const double4x4 composed = to.toLocal * move * from.toWorld;

    for (const auto& [name, make] : everyCurveClass()) {
        SCOPED_TRACE(name);
        // Both calls change the curve in place, so each path needs its own instance, and the
        // factory has to build equal curves on each call.
        auto chained = make();
        auto single = make();
        const auto before = keyPointPositions(*chained);
        chained->transformOnWorkplane(move, from.toWorld, to.toLocal);
        single->transform(composed);
        const auto viaChain = keyPointPositions(*chained);
        const auto viaMatrix = keyPointPositions(*single);
        ASSERT_EQ(viaChain.size(), before.size());
        ASSERT_EQ(viaMatrix.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            // Only x and y are compared; a z part left over in the target frame is dropped.
            EXPECT_TRUE(isNear(viaChain[i], mapped(composed, before[i]), 1e-12));
            EXPECT_TRUE(isNear(viaMatrix[i], viaChain[i], 1e-12));
        }
    }
}

TEST_F(CurveInterface, LineDirectionIgnoresTranslation) {
    Line2D line({1, 2}, {3, 1});
    line.transformOnWorkplane(rotationZ(0, {10, 20, 0}), rotationZ(std::numbers::pi / 2, {5, 5, 0}),
                              double4x4::identity());
    // The point turns from (1, 2) to (-2, 1) and then takes both shifts, ending at (13, 26). The
    // direction (3, 1) only turns, to (-1, 3), and keeps its length instead of being normalized.
    // Mapped like a point, it would wrongly become (14, 28).
    EXPECT_TRUE(isNear(line.point, {5 - 2 + 10, 5 + 1 + 20}));
    EXPECT_TRUE(isNear(line.direction, {-1, 3}));
}

TEST_F(CurveInterface, TransformedFlattenMapsEveryFlattenedPoint) {
    double4x4 projective = rotationZ(0.3, {1, 2, 3});
    // With this entry w is 1 + 0.5x, so a point at x = 2 gets w = 2. The expected values below are
    // not divided by w: callers receive the raw products.
    projective[0].w = 0.5;  // a perspective row, so that w is not always 1
    const float4x4 projectiveF = simd::convert<float>(projective);
    for (const auto& [name, make] : everyCurveClass()) {
        SCOPED_TRACE(name);
        auto curve = make();
        auto flat = curve->flatten();
        auto flat3D = curve->transformedFlatten3D(projective);
        auto flat3Df = curve->transformedFlatten3Df(projectiveF);
        ASSERT_TRUE(flat3D && flat3Df);
        // The line's flatten returns null, yet its transformed versions must return lists, which
        // are then empty.
        const std::size_t count = flat ? flat->size() : 0;
        ASSERT_EQ(flat3D->size(), count);
        ASSERT_EQ(flat3Df->size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            const double2 p = (*flat)[i];
            const double4 expected = projective * double4(p.x, p.y, 0, 1);
            EXPECT_NEAR((*flat3D)[i].z, expected.z, 1e-12);
            EXPECT_NEAR((*flat3D)[i].x, expected.x, 1e-12);
            // The float version works from a matrix rounded to single precision, hence 1e-5 here
            // against 1e-12 above.
            EXPECT_NEAR((*flat3Df)[i].w, expected.w, 1e-5);
            EXPECT_NEAR((*flat3Df)[i].y, expected.y, 1e-5);
        }
    }
    // The line has no flattening at all.
    EXPECT_EQ(Line2D({0, 0}, {1, 0}).flatten(), nullptr);
}

TEST_F(CurveInterface, PointAtIsLimitedToTheUnitIntervalExceptForTheLine) {
    for (const auto& [name, make] : everyCurveClass()) {
        SCOPED_TRACE(name);
        auto curve = make();
        const bool isLine = name == "line";
        // The line runs on past both ends of the interval, so its pointAt accepts such parameters.
        // Its derivatives are refused there like those of the other classes.
        EXPECT_EQ(curve->pointAt(-0.1).has_value(), isLine);
        EXPECT_EQ(curve->pointAt(1.1).has_value(), isLine);
        EXPECT_TRUE(curve->pointAt(0).has_value());
        EXPECT_TRUE(curve->pointAt(1).has_value());
        EXPECT_FALSE(curve->firstDerivativeAt(-0.1).has_value());
        EXPECT_FALSE(curve->secondDerivativeAt(1.1).has_value());
    }
    // Ends of the open curves are their first and last points.
    Polyline2D polyline(std::vector<double2>{{0, 0}, {3, 0}, {3, 4}});
    EXPECT_TRUE(isNear(polyline.pointAt(0), {0, 0}));
    EXPECT_TRUE(isNear(polyline.pointAt(1), {3, 4}));
    Arc2D arc({0, 0}, 1, {1, 0}, {0, 1});
    EXPECT_TRUE(isNear(arc.pointAt(0), {1, 0}));
    EXPECT_TRUE(isNear(arc.pointAt(1), {0, 1}));
}

// The expected values come from the closed formulas. For instance P'(1) = 3 · ((3, 0) - (2, 2)) =
// (3, -6) and P''(0) = 6 · ((0, 0) - (0, 2) + (2, 2)) = (12, 0). The tolerances are wider at the
// ends than at 0.5 and widest for the second derivative.
TEST_F(CurveInterface, DerivativesMatchTheExactOnesAtEndsAndInside) {
    // P(t) = (1-t)^3 p0 + ... : P'(0) = 3(p1 - p0), P'(1) = 3(p3 - p2), P''(0) = 6(p0 - 2 p1 + p2).
    const CubicBezier2D cubic({0, 0}, {0, 1}, {2, 2}, {3, 0});
    EXPECT_TRUE(isNear(cubic.firstDerivativeAt(0), {0, 3}, 1e-4));
    EXPECT_TRUE(isNear(cubic.firstDerivativeAt(1), {3, -6}, 2e-4));
    EXPECT_TRUE(isNear(cubic.firstDerivativeAt(0.5), {3.75, 0.75}, 1e-6));  // 3/4 [(p1-p0) + 2(p2-p1) + (p3-p2)]
    EXPECT_TRUE(isNear(cubic.secondDerivativeAt(0), {12, 0}, 1e-3));
    EXPECT_TRUE(isNear(cubic.secondDerivativeAt(1), {-6, -18}, 1e-3));  // 6(p1 - 2 p2 + p3)
    EXPECT_TRUE(isNear(cubic.tangentAt(0), {0, 1}, 1e-4));

    // On an arc the speed is radius times sweep and the ends bend towards the centre.
    const Arc2D arc({0, 0}, 2, {2, 0}, {0, 2});
    // The parameter covers the whole arc from 0 to 1, so the speed equals the arc length: 2 · π/2
    // = π.
    EXPECT_NEAR(simd::length(*arc.firstDerivativeAt(0.3)), 2 * std::numbers::pi / 2, 1e-6);
    EXPECT_TRUE(isNear(arc.normalAt(0), {-1, 0}, 1e-4));
    EXPECT_TRUE(isNear(arc.normalAt(1), {0, -1}, 1e-4));
    const auto [tangent, normal] = arc.tangentAndNormalAt(0.5);
    EXPECT_TRUE(isNear(tangent, {-std::sqrt(0.5), std::sqrt(0.5)}, 1e-9));
    EXPECT_TRUE(isNear(normal, {-std::sqrt(0.5), -std::sqrt(0.5)}, 1e-9));
}

TEST_F(CurveInterface, StraightCurvesHaveTheLeftNormalEvenAtTheirEnds) {
    // The second derivative of a straight curve is zero: its ends take the left normal.
    const Segment2D segment({0, 0}, {4, 0});
    // The direction is (3, 4) / 5, so the left normal is (-0.8, 0.6). Near 1e6 neighbouring
    // doubles are about 1e-10 apart, so points computed on the segment need not be exactly in
    // line, and that noise must not decide the normal.
    const Segment2D far({1e6, 1e6}, {1e6 + 3, 1e6 + 4});
    // The ends run in different directions: up at the start, with its left at (-1, 0), and towards
    // -x at the end, with its left at (0, -1).
    const Polyline2D polyline(std::vector<double2>{{0, 0}, {0, 2}, {-3, 2}});
    struct Case {
        const Geometry2D* curve;
        double t;
        double2 normal;
    } cases[] = {
        {&segment, 0.5, {0, 1}},   {&segment, 0, {0, 1}},       {&segment, 1, {0, 1}},
        {&far, 0, {-0.8, 0.6}},    {&far, 1, {-0.8, 0.6}},      {&polyline, 0, {-1, 0}},
        {&polyline, 1, {0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_TRUE(isNear(c.curve->normalAt(c.t), c.normal, 1e-6));
    }
}

TEST_F(CurveInterface, UpdateCopiesGeometryOnlyFromTheSameClass) {
    auto segment = std::make_shared<Segment2D>(double2{0, 0}, double2{1, 0});
    segment->zephanId = {1, 2, 3};
    auto other = std::make_shared<Segment2D>(double2{5, 5}, double2{6, 7});
    // Flag and identity differ from the target's, so the checks below show that only the geometry
    // is taken over.
    other->isConstruction = true;
    other->zephanId = {1, 2, 9};
    EXPECT_TRUE(segment->update(other));
    EXPECT_EQ(segment->startPoint, double2(5, 5));
    EXPECT_EQ(segment->endPoint, double2(6, 7));
    EXPECT_EQ(segment->zephanId, ZephanId(1, 2, 3));
    EXPECT_FALSE(segment->isConstruction);

    auto arc = std::make_shared<Arc2D>(double2{0, 0}, 1, double2{1, 0}, double2{0, 1});
    EXPECT_FALSE(segment->update(arc));
    EXPECT_FALSE(segment->update(nullptr));
    // A refused update leaves the target as it was.
    EXPECT_EQ(segment->startPoint, double2(5, 5));

    // Every class copies from its own kind and refuses the others; lines and polylines never copy.
    for (const auto& [name, make] : everyCurveClass()) {
        SCOPED_TRACE(name);
        auto target = make();
        auto source = make();
        // Both curves come from the same factory and start out equal; moving the source is what
        // makes a copy visible.
        source->transform(rotationZ(1, {2, 0, 0}));
        const bool copies = name != "line" && name != "polyline";
        EXPECT_EQ(target->update(source), copies);
        if (copies) {
            const auto a = keyPointPositions(*target), b = keyPointPositions(*source);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
        }
        // The segment serves as the foreign class, except for the segment itself, which is offered
        // the arc.
        EXPECT_FALSE(target->update(name == "segment" ? std::shared_ptr<Geometry2D>(arc) : segment));
    }
}

TEST_F(CurveInterface, CurveLengthIsTheFlattenedLengthUnlessTheClassKnowsBetter) {
    EXPECT_EQ(Polyline2D(std::vector<double2>{{1, 1}}).curveLength(), 0);
    EXPECT_EQ(Polyline2D(std::vector<double2>{{0, 0}, {3, 0}, {3, 4}}).curveLength(), 7);
    EXPECT_EQ(Segment2D({0, 0}, {3, 4}).curveLength(), 5);
    EXPECT_EQ(Line2D({0, 0}, {1, 0}).curveLength(), 0);
    // The exact circumference is asked for; summing the chords of a flattened circle would come
    // out too short.
    EXPECT_DOUBLE_EQ(Circle2D({5, 5}, 2).curveLength(), 4 * std::numbers::pi);
    // A straight cubic is its chord.
    EXPECT_NEAR(CubicBezier2D({0, 0}, {1, 0}, {2, 0}, {3, 0}).curveLength(), 3, 1e-12);
}
