// The 2D NURBS curve: standard-form conversion, evaluation, flattening, copies,
// transforms, reversal, point location, key points, control points and ellipses.
#include "engine/geometry2d/ellipticalarc2d.h"
#include "tests/engine/geometry2d/nurbstesting.h"

#include <cmath>
#include <numbers>

namespace zp::test {
namespace {

constexpr double kPi = std::numbers::pi;

// toKernel turns the small numbers of the form into kernel tokens: knotType 3 becomes 8503 and
// selfIntersecting 2 becomes 8552, while form 9 falls back to 8650. Counts are taken from the
// arrays and not from the stored fields.
TEST_F(NurbsFixture, StandardFormTokensAndCounts) {
    NurbsStandardForm f = openCubic().standardForm;
    f.form = 9;  // out of range
    f.knotType = 3;
    f.selfIntersecting = 2;
    f.nKnots = 7;  // disagrees with the knots: the knots win
    PK_BCURVE_sf_s record = nurbsform::toKernel(f);
    EXPECT_EQ(record.form, 8650);
    EXPECT_EQ(record.knot_type, 8503);
    EXPECT_EQ(record.self_intersecting, 8552);
    EXPECT_EQ(record.n_knots, 3);
    EXPECT_EQ(record.n_vertices, 5);
    // The record is changed in place to try the way back with other tokens: 8551 is read as 1,
    // while 8657 is read as form 0.
    record.form = 8657;
    record.self_intersecting = 8551;
    NurbsStandardForm back = nurbsform::fromKernel(record);
    EXPECT_EQ(back.form, 0);
    EXPECT_EQ(back.selfIntersecting, 1);
    EXPECT_EQ(back.knot, f.knot);
    EXPECT_EQ(back.vertex, f.vertex);
    // Every record made by toKernel is handed to freeStandardForm once, after its last use.
    nurbsform::freeStandardForm(record);

    // Counting vertices means dividing the number of coordinates by the dimension. With dimension
    // 0 the count must come out as 0 and not divide by zero.
    NurbsStandardForm zero;
    zero.vertexDim = 0;
    zero.vertex = {1, 2, 3};
    PK_BCURVE_sf_s none = nurbsform::toKernel(zero);
    EXPECT_EQ(none.n_vertices, 0);
    nurbsform::freeStandardForm(none);
}

// Covers evaluation inside the range, outside it, and on a form the kernel will not build.
// Failures come back as empty values; whether they are also printed depends on the method.
TEST_F(NurbsFixture, EvaluationAndTheRefusedForm) {
    Nurbs2D curve = openCubic();
    EXPECT_TRUE(isNear(curve.pointAt(0), {0, 0}));
    EXPECT_TRUE(isNear(curve.pointAt(1), {4, 0}));
    auto first = curve.firstDerivativeAt(0);
    ASSERT_TRUE(first);
    // The first two control points differ by (1, 2) and the first knot span is 0.5 long, so the
    // derivative is 3 · (1, 2) / 0.5 = (6, 12). The unit tangent below follows from the same
    // difference.
    EXPECT_TRUE(isNear(*first, {6, 12}, 1e-9));  // 3 · (P1 − P0) / 0.5
    EXPECT_TRUE(isNear(curve.tangentAt(0), double2{1, 2} / std::sqrt(5.0)));
    auto [tangent, normal] = curve.tangentAndNormalAt(0.3);
    ASSERT_TRUE(tangent && normal);
    EXPECT_NEAR(simd::length(*normal), 1, 1e-12);
    EXPECT_TRUE(isNear(*normal, *curve.normalAt(0.3)));

    // Outside the range the kernel says 1010: silent for the pair, reported by the others.
    std::string out = printed([&] { EXPECT_FALSE(curve.tangentAndNormalAt(2).first); });
    EXPECT_EQ(out, "");
    out = printed([&] { EXPECT_FALSE(curve.pointAt(2)); });
    // The report names the source file, so this check depends on that file's name.
    EXPECT_NE(out.find("nurbs2d.cpp:"), std::string::npos) << out;

    Nurbs2D refused = openCubic();
    // The form is changed after construction. Curves are built from it when a method is called, so
    // the next call already meets the refusal.
    refused.standardForm.vertexDim = 0;
    out = printed([&] {
        auto points = refused.flatten();
        // An ASSERT inside the lambda leaves the lambda and not the test; the checks after
        // printed() still run.
        ASSERT_TRUE(points);
        // flatten() answers with a present, empty list, whereas pointAt and parametersAt give no
        // value.
        EXPECT_TRUE(points->empty());
        EXPECT_FALSE(refused.pointAt(0.5));
        EXPECT_FALSE(refused.parametersAt({0, 0}, 0));
    });
    EXPECT_NE(out.find("PK_BCURVE_create"), std::string::npos) << out;

    // A straight stretch has no curvature direction rather than NaN.
    NurbsStandardForm line;
    // A straight line as a clamped curve: knots 0 and 1 counted twice make 4, which is 2 vertices
    // + degree 1 + 1, the number a valid curve needs.
    line.degree = 1;
    line.vertexDim = 3;
    line.vertex = {0, 0, 0, 2, 0, 0};
    line.knot = {0, 1};
    line.knotMult = {2, 2};
    Nurbs2D straight(line);
    EXPECT_FALSE(straight.normalAt(0.5));
    EXPECT_TRUE(isNear(straight.tangentAt(0.5), {1, 0}));
}

// Each way of spoiling a valid form must lead to the same outcome: empty answers, a printed
// message and a form that is left as it was.
TEST_F(NurbsFixture, FormsTheKernelRefusesGiveEmptyResults) {
    struct Case {
        const char* name;
        void (*spoil)(NurbsStandardForm&);
    };
    // Each row breaks one thing in an otherwise valid curve. The unordered knots are still three
    // in number, so their order is all that is wrong.
    const Case cases[] = {
        {"vertex dimension 0", [](NurbsStandardForm& f) { f.vertexDim = 0; }},
        {"coordinate not finite", [](NurbsStandardForm& f) { f.vertex[4] = std::nan(""); }},
        {"knots out of order", [](NurbsStandardForm& f) { f.knot = {0, 1, 0.5}; }},
        {"degree above the vertex count", [](NurbsStandardForm& f) { f.degree = 7; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nurbs2D curve = openCubic();
        c.spoil(curve.standardForm);
        // Copied after the spoiling, so the comparison at the end shows what the calls did and not
        // what the row did.
        const NurbsStandardForm spoilt = curve.standardForm;
        std::string out = printed([&] {
            EXPECT_TRUE(curve.flatten()->empty());
            EXPECT_FALSE(curve.pointAt(0.5));
            EXPECT_FALSE(curve.tangentAndNormalAt(0.5).first);
            EXPECT_FALSE(curve.parametersAt({0, 0}, 0));
            EXPECT_FALSE(curve.projectPointOnNurbs({0, 0}));
            EXPECT_FALSE(curve.reverse());
            EXPECT_TRUE(curve.makeNurbsBySutractingNurbs(openCubic()).empty());
            // These two return nothing. That they failed without harm shows only in the unchanged
            // form below.
            curve.normaliseKnots();
            curve.transform(double4x4::identity());
        });
        // One message from any of the calls is enough here; the text gathers the output of them
        // all.
        EXPECT_NE(out, "");
        // Sizes and degree are compared instead of the whole form, because in the NaN row the
        // vertices would not even equal themselves.
        EXPECT_EQ(curve.standardForm.vertex.size(), spoilt.vertex.size());
        EXPECT_EQ(curve.standardForm.degree, spoilt.degree);
    }
}

// The kernel chooses the points, so the test asks for a minimum count, the right ends and points
// that lie on the curve, and not for an exact list.
TEST_F(NurbsFixture, FlatteningFollowsTheCurveAndTheTolerances) {
    Nurbs2D curve = openCubic();
    auto points = curve.flatten();
    ASSERT_GE(points->size(), 10u);
    EXPECT_TRUE(isNear(points->front(), {0, 0}));
    EXPECT_TRUE(isNear(points->back(), {4, 0}));
    // parameterAt finds a parameter only for points on the curve, so this puts each flattened
    // point on it.
    for (double2 p : *points) EXPECT_TRUE(curve.parameterAt(p)) << p.x << ", " << p.y;
    ZephanConfiguration coarse = defaultFlatteningConfiguration();
    coarse.maxMeshChordalError = 0.01;
    coarse.maxMeshAngleError = 0.5;
    // The same curve object is flattened again below. With the chord error raised from 0.0001 to
    // 0.01 and the angle from π/30 to 0.5, it must give fewer points at once.
    engine().setConfiguration(coarse);
    EXPECT_LT(curve.flatten()->size(), points->size());
    // The flag does not turn the list round for this class. Elliptical arcs differ: their
    // flattening starts at endPoint when the flag is set.
    curve.isReversed = true;
    EXPECT_TRUE(isNear(curve.flatten()->front(), {0, 0})) << "the list runs in the curve's own direction";
}

// A clone keeps the construction flag and the interpolation points but takes a default id. A
// reverse is a new curve whose geometry itself runs back, so its isReversed stays false, and it
// carries no interpolation points.
TEST_F(NurbsFixture, CopiesKeepFlagsAndReversalRunsBack) {
    Nurbs2D curve(openCubic().standardForm, {{0, 0}, {4, 0}});
    curve.isConstruction = true;
    curve.zephanId = ZephanId{1, 2, 3};
    auto copy = std::dynamic_pointer_cast<Nurbs2D>(curve.clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isConstruction) << "a trimmed construction curve must come back as construction on undo";
    EXPECT_EQ(copy->zephanId, ZephanId{});
    EXPECT_EQ(copy->interpolationPoints.size(), 2u);

    NurbsStandardForm diagonal;
    diagonal.degree = 1;
    diagonal.vertexDim = 3;
    diagonal.vertex = {0, 0, 0, 1, 1, 0};
    diagonal.knot = {0, 1};
    diagonal.knotMult = {2, 2};
    Nurbs2D forward(diagonal, {{0, 0}, {1, 1}});
    auto back = std::dynamic_pointer_cast<Nurbs2D>(forward.reverse());
    ASSERT_TRUE(back);
    // The start is read from the result's own first knot, so the test does not assume that the
    // reversed range begins at 0.
    EXPECT_TRUE(isNear(back->pointAt(back->standardForm.knot.front()), {1, 1}));
    EXPECT_TRUE(back->interpolationPoints.empty());
    EXPECT_FALSE(back->isReversed);
    EXPECT_TRUE(isNear(forward.pointAt(0), {0, 0})) << "the curve itself is unchanged";

    // update() refuses another class of curve and leaves the form alone. Given a NURBS curve, it
    // takes over the whole form.
    EXPECT_FALSE(forward.update(std::make_shared<Segment2D>(double2{0, 0}, double2{5, 5})));
    EXPECT_EQ(forward.standardForm, diagonal);
    EXPECT_TRUE(forward.update(copy));
    EXPECT_EQ(forward.standardForm, copy->standardForm);
}

// Control points and interpolation points are stored separately, so a transform has to move both.
// If one were forgotten, the curve would no longer pass the points it was drawn through.
TEST_F(NurbsFixture, TransformsMoveControlAndInterpolationPointsTogether) {
    auto curve = Nurbs2D::makeByInterpolation(std::vector<double2>{{0, 0}, {1, 0}, {1, 1}, {2, 0}});
    ASSERT_TRUE(curve);
    // A quarter turn about the origin, then a shift by (3, 1).
    double4x4 m = double4x4::identity();
    // Matrices are held by columns: column 0 is where the x axis goes, column 3 is the shift. The
    // point (1, 0) turns to (0, 1) and lands on (3, 2), as map gives: 3 - 0 and 1 + 1.
    m.columns[0] = {0, 1, 0, 0};
    m.columns[1] = {-1, 0, 0, 0};
    m.columns[3] = {3, 1, 0, 1};
    auto map = [](double2 p) { return double2{3 - p.y, 1 + p.x}; };
    // Read before the transform, since afterwards the old positions are gone.
    std::vector<double2> controls = curve->controlPointsForSketchEdit();
    curve->transform(m);
    std::vector<double2> movedControls = curve->controlPointsForSketchEdit();
    ASSERT_EQ(movedControls.size(), controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) EXPECT_TRUE(isNear(movedControls[i], map(controls[i])));
    const std::vector<double2> through{{0, 0}, {1, 0}, {1, 1}, {2, 0}};
    for (std::size_t i = 0; i < through.size(); ++i) {
        EXPECT_TRUE(isNear(curve->interpolationPoints[i], map(through[i])));
        EXPECT_TRUE(curve->parameterAt(curve->interpolationPoints[i])) << "the curve still passes point " << i;
    }

    // The workplane form applies b, then a, then c.
    Nurbs2D other = openCubic();
    double4x4 shift = double4x4::identity();
    shift.columns[3] = {1, 0, 0, 1};
    double4x4 twice = double4x4::identity();
    twice.columns[0] = {2, 0, 0, 0};
    twice.columns[1] = {0, 2, 0, 0};
    // z is scaled along with x and y, which keeps the matrix a uniform scale.
    twice.columns[2] = {0, 0, 2, 0};
    other.transformOnWorkplane(twice, shift, double4x4::identity());
    // The end (4, 0) is first shifted to (5, 0) and then doubled to (10, 0). The other order would
    // give 4 · 2 + 1 = 9.
    EXPECT_TRUE(isNear(other.pointAt(1), {10, 0}));

    // A transform the kernel refuses (a shear) changes nothing.
    Nurbs2D kept = openCubic();
    double4x4 shear = double4x4::identity();
    // Sends (x, y) to (x + y, y), which changes angles and so is more than a move, turn or uniform
    // scale.
    shear.columns[1] = {1, 1, 0, 0};
    std::string out = printed([&] { kept.transform(shear); });
    EXPECT_NE(out, "");
    // All values are finite here, so the whole form can be compared and not just its sizes.
    EXPECT_EQ(kept.standardForm, openCubic().standardForm);
}

// Finding the parameters of a point must return every pass of the curve through it. The test takes
// an end, an inner point, a point off the curve and the crossing of a curve with itself.
TEST_F(NurbsFixture, PointLocationOnPlainAndSelfCrossingCurves) {
    Nurbs2D curve = openCubic();
    auto start = curve.parametersAt({0, 0}, 0);
    ASSERT_TRUE(start);
    EXPECT_EQ(*start, std::vector<double>{0});
    EXPECT_EQ(curve.parametersAt({0, 0}, 1), start) << "the tolerance is not used";
    auto mid = curve.pointAt(0.37);
    // A round trip: the point computed at 0.37 must lead back to 0.37.
    EXPECT_NEAR(*curve.parameterAt(*mid), 0.37, 1e-9);
    std::string out = printed([&] { EXPECT_FALSE(curve.parametersAt({0.5, 5}, 0)); });
    EXPECT_EQ(out, "") << "a point off the curve is no failure";

    // A figure eight drawn through points, open at its left tip: its crossing has two parameters.
    std::vector<double2> points;
    for (int i = 0; i <= 16; ++i) {
        // The 17 values of s start at -π/2 and are 2π/17 apart, so the last one stops a step short
        // of the full turn and the curve stays open.
        double s = -kPi / 2 + 2 * kPi * i / 17.0;
        points.push_back({std::cos(s), std::sin(2 * s) / 2});
    }
    auto eight = Nurbs2D::makeByInterpolation(points);
    ASSERT_TRUE(eight);
    std::vector<int> pieces = eight->curvesFromPotentialSelfIntersectingNurbs();
    // The curve is cut at both parameters of its one crossing, which leaves the part before, the
    // loop and the part after.
    EXPECT_EQ(pieces.size(), 3u);
    // The pieces are kernel entities that belong to the caller and have to be deleted here.
    PK_ENTITY_delete(int(pieces.size()), pieces.data());
    // The crossing point, found where the curve meets itself.
    pkx::SelfInts found;
    // parasolidCurve() makes a kernel curve that the caller owns; it is deleted below, once the
    // search is done.
    int kernelCurve = eight->parasolidCurve();
    ASSERT_EQ(PK_CURVE_find_self_int(kernelCurve, nullptr, &found), 0);
    ASSERT_EQ(found.n_self_ints, 1);
    // Position and parameters are copied out first, because the call that frees the result below
    // ends the life of its arrays.
    double2 crossing{found.self_ints[0].position[0], found.self_ints[0].position[1]};
    double t0 = found.self_ints[0].parameters[0], t1 = found.self_ints[0].parameters[1];
    PK_CURVE_self_ints_f(&found);
    PK_ENTITY_delete(1, &kernelCurve);
    auto both = eight->parametersAt(crossing, 0);
    ASSERT_TRUE(both);
    ASSERT_EQ(both->size(), 2u);
    // The two parameters come in the same order as the kernel reports them, to within 1e-6.
    EXPECT_NEAR((*both)[0], t0, 1e-6);
    EXPECT_NEAR((*both)[1], t1, 1e-6);
}

// What becomes a key point depends on how the curve was made. With interpolation points there is
// one for each of them, with directions. Without, there is one for each control point and no
// directions, since inner control points generally lie off the curve. Either way the first is the
// start, the last the end and those between are centers.
TEST_F(NurbsFixture, KeyPointsAndControlPoints) {
    auto through = Nurbs2D::makeByInterpolation(std::vector<double2>{{0, 0}, {1, 1}, {2, 0}});
    ASSERT_TRUE(through);
    auto keys = through->keyPoints();
    ASSERT_EQ(keys->size(), 3u);
    EXPECT_EQ((*keys)[0].kind, KeyPoint::Kind::StartPoint);
    EXPECT_EQ((*keys)[1].kind, KeyPoint::Kind::Center);
    EXPECT_EQ((*keys)[2].kind, KeyPoint::Kind::EndPoint);
    for (const KeyPoint& k : *keys) {
        EXPECT_TRUE(k.tangent);
        EXPECT_TRUE(k.normal);
    }
    EXPECT_TRUE(isNear((*keys)[1].point, {1, 1}));

    auto controls = Nurbs2D::makeByControlPoints(std::vector<double2>{{0, 0}, {1, 0}, {2, 1}, {3, 0}});
    keys = controls->keyPoints();
    ASSERT_EQ(keys->size(), 4u);
    const KeyPoint::Kind kinds[] = {KeyPoint::Kind::StartPoint, KeyPoint::Kind::Center, KeyPoint::Kind::Center,
                                    KeyPoint::Kind::EndPoint};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*keys)[i].kind, kinds[i]);
        EXPECT_FALSE((*keys)[i].tangent);
    }

    NurbsStandardForm periodic;
    // The last two of the five vertices repeat the first two, and four are handed out for editing.
    // No knots are filled in: listing control points needs the vertices alone.
    periodic.degree = 2;
    periodic.vertexDim = 3;
    periodic.isPeriodic = periodic.isClosed = true;
    periodic.vertex = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(Nurbs2D(periodic).controlPointsForSketchEdit().size(), 4u);
    NurbsStandardForm rational;
    rational.degree = 1;
    rational.vertexDim = 4;
    rational.isRational = true;
    // Coordinates of a rational vertex are stored multiplied by the weight, the last entry.
    // Dividing (2, 4) by 2 gives the point (1, 2).
    rational.vertex = {2, 4, 0, 2};
    EXPECT_TRUE(isNear(Nurbs2D(rational).controlPointsForSketchEdit().at(0), {1, 2}));
}

// A curve of degree 1 without weights comes back as a polyline through its vertices. With weights
// it stays a NURBS curve, even where it traces the same lines.
TEST_F(NurbsFixture, KernelCurvesComeBackAsPolylinesOrNurbs) {
    NurbsStandardForm chain;
    chain.degree = 1;
    chain.vertexDim = 3;
    chain.vertex = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    chain.knot = {0, 0.5, 1};
    // The multiplicities 2 + 1 + 2 make 5, which is 3 vertices + degree 1 + 1.
    chain.knotMult = {2, 1, 2};
    int curve = Nurbs2D(chain).parasolidCurve();
    auto polyline = std::dynamic_pointer_cast<Polyline2D>(Nurbs2D::makeGeometry2DFromParasolidBCurve(curve));
    ASSERT_TRUE(polyline);
    EXPECT_EQ(*polyline->points, (std::vector<double2>{{0, 0}, {1, 0}, {1, 1}}));
    PK_ENTITY_delete(1, &curve);

    NurbsStandardForm weighted = chain;
    weighted.vertexDim = 4;
    weighted.isRational = true;
    // The same three corners as before: the middle one is stored as (2, 0, 0) with weight 2, which
    // is (1, 0). Just the weight differs, and with it the pace along the lines.
    weighted.vertex = {0, 0, 0, 1, 2, 0, 0, 2, 1, 1, 0, 1};
    curve = Nurbs2D(weighted).parasolidCurve();
    EXPECT_FALSE(Nurbs2D::isPolyline(curve));
    EXPECT_TRUE(std::dynamic_pointer_cast<Nurbs2D>(Nurbs2D::makeGeometry2DFromParasolidBCurve(curve)));
    PK_ENTITY_delete(1, &curve);
}

// A linear change of the knots moves the range without moving the curve: from 2..6 to 0..1, with 2
// going to 0 and 6 to 1. The old ends are read at 2 and 6 beforehand, as those parameters no
// longer fit afterwards.
TEST_F(NurbsFixture, NormalisedKnotsRunFromZeroToOneWithTheSameEnds) {
    NurbsStandardForm f = openCubic().standardForm;
    f.knot = {2, 3, 6};
    // The interpolation point is there to show that normalising the knots does not drop the list.
    Nurbs2D curve(f, {{9, 9}});
    auto start = curve.pointAt(2), end = curve.pointAt(6);
    curve.normaliseKnots();
    EXPECT_EQ(curve.standardForm.knot.front(), 0);
    EXPECT_EQ(curve.standardForm.knot.back(), 1);
    EXPECT_TRUE(isNear(curve.pointAt(0), *start));
    EXPECT_TRUE(isNear(curve.pointAt(1), *end));
    EXPECT_EQ(curve.interpolationPoints.size(), 1u);
}

// Ellipses are flattened through the kernel. The results are checked against the ellipse's own
// formulas, so a wrong axis, turn or start point in the conversion would show.
TEST_F(NurbsFixture, EllipsesThroughTheirNurbsEquivalents) {
    auto ellipse = std::make_shared<Ellipse2D>(double2{5, 0}, 2.0, 1.0, kPi / 2);
    auto nurbs = Nurbs2D::makeNurbs2DFromEllipse2D(ellipse);
    ASSERT_TRUE(nurbs);
    // With a turn of π/2 the longer axis points along y, so the tips are (5, 0 + 2) and (5 - 1,
    // 0).
    for (double2 p : {double2{5, 2}, double2{4, 0}}) {
        auto t = nurbs->parameterAt(p);
        ASSERT_TRUE(t);
        EXPECT_TRUE(isNear(nurbs->pointAt(*t), p, 1e-9));
    }
    auto closed = ellipse->flatten();
    ASSERT_TRUE(closed);
    // The closed outline repeats its first point at the end.
    EXPECT_TRUE(isNear(closed->front(), closed->back(), 1e-12));
    EXPECT_TRUE(isNear(closed->front(), *ellipse->pointAt(0), 1e-9));

    // A document ellipse whose minor axis is the longer still starts at its pointAt(0).
    Ellipse2D tall({0, 0}, 1.0, 3.0, 0.3);
    auto tallPoints = tall.flatten();
    EXPECT_TRUE(isNear(tallPoints->front(), *tall.pointAt(0), 1e-9));
    for (double2 p : *tallPoints) {
        // Moves the point into the ellipse's own axes: subtract the center, turn back by 0.3, then
        // divide by 1 and 3. A point on the ellipse then satisfies x² + y² = 1.
        const double2 d = p - tall.center, u{std::cos(0.3), std::sin(0.3)};
        const double x = simd::dot(d, u) / 1.0, y = (d.y * u.x - d.x * u.y) / 3.0;
        EXPECT_NEAR(x * x + y * y, 1, 1e-9);
    }

    // Arcs, one of them passing the reference direction.
    struct Case {
        double startAngle, endAngle;
    };
    // The second arc runs from 5.5 past 2π to 0.7, a sweep of about 1.48, although its end angle
    // is the smaller number.
    for (Case c : {Case{0.2, 1.4}, Case{5.5, 0.7}}) {
        // The full ellipse serves to compute end points that lie exactly on the arc's curve.
        Ellipse2D base({1, 2}, 3.0, 1.5, 0.4);
        auto arc = std::make_shared<EllipticalArc2D>(base.center, 3.0, 1.5, 0.4, base.pointOnEllipse(c.startAngle),
                                                     base.pointOnEllipse(c.endAngle));
        auto points = arc->flatten();
        ASSERT_TRUE(points) << c.startAngle;
        ASSERT_GE(points->size(), 3u);
        EXPECT_TRUE(isNear(points->front(), arc->startPoint, 1e-9));
        EXPECT_TRUE(isNear(points->back(), arc->endPoint, 1e-9));
        auto curve = Nurbs2D::makeNurbs2DFromEllipticalArc2D(arc);
        EXPECT_TRUE(curve->parameterAt(*arc->pointAt(0.5))) << "the arc's middle lies on its NURBS";
        arc->isReversed = true;
        // With the flag set the list runs the other way, from endPoint.
        EXPECT_TRUE(isNear(arc->flatten()->front(), arc->endPoint, 1e-9));
    }
    std::string out = printed([] {
        auto bad = std::make_shared<Ellipse2D>(double2{0, 0}, 0.0, 1.0, 0.0);
        EXPECT_FALSE(bad->flatten());
    });
    EXPECT_NE(out, "");
}

// Plain geometry of ellipses and their arcs. A parameter is a fraction of the turn, so 0.25 on
// semi-axes 2 and 1 gives (0, 1), and one above 1 gives no point.
TEST_F(NurbsFixture, EllipseGeometryWithoutTheKernel) {
    Ellipse2D e({0, 0}, 2, 1, 0);
    EXPECT_TRUE(isNear(e.pointAt(0), {2, 0}));
    EXPECT_TRUE(isNear(e.pointAt(0.25), {0, 1}));
    EXPECT_FALSE(e.pointAt(1.5));
    Ellipse2D turned({0, 0}, 2, 1, kPi / 2);
    EXPECT_TRUE(isNear(turned.pointAt(0), {0, 2}));

    Ellipse2D moved({5, 0}, 2, 1, 0);
    double4x4 rotate = double4x4::identity();  // a quarter turn about (5, 0)
    rotate.columns[0] = {0, 1, 0, 0};
    rotate.columns[1] = {-1, 0, 0, 0};
    // A turn about a point c needs the shift c minus the turned c: (5, 0) - (0, 5) = (5, -5). The
    // center is then left in place and just the angle changes.
    rotate.columns[3] = {5, -5, 0, 1};
    moved.transform(rotate);
    EXPECT_NEAR(moved.rotationAngle, kPi / 2, 1e-12);
    EXPECT_TRUE(isNear(moved.center, {5, 0}));
    double4x4 shift = double4x4::identity();
    shift.columns[3] = {1, 1, 0, 1};
    Ellipse2D shifted({5, 0}, 2, 1, 0);
    shifted.transform(shift);
    // A pure shift must leave the angle at exactly 0, with no rounding.
    EXPECT_EQ(shifted.rotationAngle, 0);

    // The points are the center, the tip of one axis and a point whose distance from that axis
    // gives the other. Here the distances are 1 and 3; the larger becomes the major one, which
    // turns the ellipse by π/2. The third point need not lie on the ellipse.
    auto made = Ellipse2D::ellipseFrom3Points({0, 0}, {1, 0}, {0.5, 3});
    ASSERT_TRUE(made);
    EXPECT_NEAR(made->semiMajorAxis, 3, 1e-12);
    EXPECT_NEAR(made->semiMinorAxis, 1, 1e-12);
    EXPECT_NEAR(made->rotationAngle, kPi / 2, 1e-12);
    // The third point lies on the axis line, so the other semi-axis would be 0.
    EXPECT_FALSE(Ellipse2D::ellipseFrom3Points({0, 0}, {1, 0}, {4, 0}));
    EXPECT_EQ(e.keyPoints()->size(), 1u);

    EllipticalArc2D arc({0, 0}, 2, 1, 0, {2, 0}, {0, 1});
    EXPECT_TRUE(isNear(arc.pointAt(1), {0, 1}));
    // Halfway is meant in the ellipse's angle, 45° of the 90°, giving (2·cos 45°, sin 45°); it is
    // not the middle by length.
    EXPECT_TRUE(isNear(arc.pointAt(0.5), {std::sqrt(2.0), std::sqrt(2.0) / 2}));
    auto reversed = std::dynamic_pointer_cast<EllipticalArc2D>(arc.reverse());
    EXPECT_TRUE(isNear(reversed->startPoint, {0, 1}));
    EXPECT_EQ(arc.keyPoints()->size(), 3u);

    // An ellipse takes only another ellipse's geometry.
    EXPECT_FALSE(e.update(std::make_shared<Nurbs2D>(openCubic())));
    EXPECT_TRUE(e.update(std::make_shared<Ellipse2D>(turned)));
    // The accepted update copies the other ellipse's turn, here π/2.
    EXPECT_EQ(e.rotationAngle, turned.rotationAngle);
}

}  // namespace
}  // namespace zp::test
