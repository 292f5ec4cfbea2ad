// Contract of the kernel's curve functions: standard forms round-trip, evaluation
// in metres, the codes the curve code expects (67, 1010, 5028), refusals of bad
// forms, ellipses, self-intersections, and no entity or array left behind.
#include "tests/kernel/curvefixture.h"

#include <cmath>
#include <numbers>
#include <string>

namespace kerneltest {
namespace {

constexpr double kPi = std::numbers::pi;

// Plain copy of what PK_BCURVE_ask reports. The vectors own their data, so the values outlive the
// kernel arrays they were read from.
struct Asked {
    int degree, dim, nVertices;
    bool rational, periodic, closed;
    int form;
    std::vector<double> vertex, knots;
    std::vector<int> mults;
};

// Reads a curve's standard form into an Asked. The caller of PK_BCURVE_ask has to release the
// three arrays it hands out, so they are copied first and freed before returning; a test that
// calls this has nothing to free but the curve itself.
Asked ask(int curve) {
    PK_BCURVE_sf_s sf;
    EXPECT_EQ(PK_BCURVE_ask(curve, &sf), 0);
    Asked a{sf.degree, sf.vertex_dim, sf.n_vertices, sf.is_rational, sf.is_periodic, sf.is_closed, sf.form, {}, {}, {}};
    // The vertex array is flat, with dim numbers per vertex: the rational quarter circle has 3
    // vertices of dimension 4, so 12 doubles are copied.
    a.vertex.assign(sf.vertex, sf.vertex + sf.n_vertices * sf.vertex_dim);
    a.knots.assign(sf.knot, sf.knot + sf.n_knots);
    a.mults.assign(sf.knot_mult, sf.knot_mult + sf.n_knots);
    PK_MEMORY_free(sf.vertex);
    PK_MEMORY_free(sf.knot);
    PK_MEMORY_free(sf.knot_mult);
    return a;
}

// Compares element by element. The size check must come first, because the loop indexes both
// vectors by the size of `a`; when the sizes differ, ASSERT_EQ leaves this helper only and the
// calling test carries on.
void expectNear(const std::vector<double>& a, const std::vector<double>& b, double tol) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tol) << "at " << i;
}

// `low` and `high` are the expected ends of the parameter interval, which are not always the first
// and last knot. With multiplicities of 1 the interval runs from knot[degree] to knot[n_vertices].
// The unclamped quadratic has knots 0 to 6, degree 2 and 4 vertices, giving 2 to 4; the periodic
// form has knots i/8 and 5 vertices, giving 2/8 = 0.25 to 5/8 = 0.625.
TEST_F(CurveTest, EveryFormRoundTripsThroughCreateAndAsk) {
    struct Case {
        const char* name;
        Form form;
        double low, high;
    };
    Form tokens = clampedCubic();
    tokens.form = 8652;
    const Case cases[] = {
        {"clamped", clampedCubic(), 0, 1},
        {"open, not clamped", unclampedQuadratic(), 2, 4},
        {"rational", quarterCircle(), 0, 1},
        {"periodic", periodicSquare(), 0.25, 0.625},
        {"form token kept", tokens, 0, 1},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        int curve = create(c.form);
        // Stops the test here if creation failed, so that a tag of 0 is not passed on to the calls
        // below.
        ASSERT_NE(curve, 0);
        Asked a = ask(curve);
        EXPECT_EQ(a.degree, c.form.degree);
        EXPECT_EQ(a.dim, c.form.dim);
        EXPECT_EQ(a.rational, c.form.dim == 4);
        EXPECT_EQ(a.periodic, c.form.periodic);
        EXPECT_EQ(a.form, c.form.form);
        expectNear(a.vertex, c.form.vertex, 1e-12);
        expectNear(a.knots, c.form.knots, 1e-15);
        EXPECT_EQ(a.mults, c.form.mults);
        PK_INTERVAL_s range = interval(curve);
        EXPECT_NEAR(range.value[0], c.low, 1e-15);
        EXPECT_NEAR(range.value[1], c.high, 1e-15);
        remove(curve);
    }
}

TEST_F(CurveTest, RationalAndPeriodicFormsDescribeTheirShapes) {
    // The rational quarter lies on the unit circle everywhere.
    int quarter = create(quarterCircle());
    // The form stores vertices already multiplied by their weight, as (wx, wy, wz, w). At t = 0.5
    // the basis values are 1/4, 1/2, 1/4, so x = (0.25 + 0.5 * 0.7071) / (0.5 + 0.5 * 0.7071) =
    // 0.7071, and y is the same, which puts the point at radius 1.
    for (double t : {0.0, 0.3, 0.5, 0.8, 1.0}) {
        Eval e = eval(quarter, t);
        EXPECT_NEAR(std::hypot(e.p[0][0], e.p[0][1]), 1.0, 1e-12) << t;
    }
    // The periodic curve closes smoothly: same point and tangent at both ends of its period.
    int closed = create(periodicSquare());
    PK_INTERVAL_s r = interval(closed);
    // One derivative is requested, so p[0] holds the position and p[1] the tangent; the rows after
    // them stay zero from the initialisation in eval().
    Eval a = eval(closed, r.value[0], 1), b = eval(closed, r.value[1], 1);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.p[k][i], b.p[k][i], 1e-9);
    // Periodic curves evaluate beyond their period too.
    Eval c = eval(closed, r.value[0] + 0.5 * (r.value[1] - r.value[0]));
    // The same half-period offset as `c`, counted from the end of the interval: with 0.25 to 0.625
    // the two parameters are 0.4375 and 0.8125, exactly one period of 0.375 apart.
    Eval d = eval(closed, r.value[1] + 0.5 * (r.value[1] - r.value[0]));
    EXPECT_NEAR(c.p[0][0], d.p[0][0], 1e-12);
    remove(quarter);
    remove(closed);
}

// Checks each derivative row against a central difference of the row before it, so position, first
// and second derivative in turn serve as the reference for the next order.
TEST_F(CurveTest, DerivativesMatchFiniteDifferencesInMetres) {
    pkx::EllipseSf sf;
    sf.basis_set.location[0] = 0.3;
    sf.R1 = 0.02;  // the smaller radius first: the shifted parameter must hold too
    sf.R2 = 0.05;
    int ellipse = 0;
    ASSERT_EQ(PK_ELLIPSE_create(&sf, &ellipse), 0);
    const int curves[] = {create(clampedCubic()), create(quarterCircle()), create(periodicSquare()),
                          create(unclampedQuadratic()), ellipse};
    for (int curve : curves) {
        PK_INTERVAL_s r = interval(curve);
        // These fractions keep clear of the interior knots, which lie at 0.5 for the cubic and the
        // unclamped quadratic and at 1/3 and 2/3 for the periodic curve. A higher derivative may
        // jump at a knot, and a difference taken across it would match neither side.
        for (double f : {0.2, 0.45, 0.7}) {
            double t = r.value[0] + f * (r.value[1] - r.value[0]);
            // The step scales with the interval, so curves with ranges of 0.375 and 2 pi are
            // sampled alike. It is also small enough that t - h and t + h stay inside the bounded
            // curves, where evaluation would otherwise be refused.
            const double h = 1e-5 * (r.value[1] - r.value[0]);
            Eval e = eval(curve, t, 3), lo = eval(curve, t - h, 3), hi = eval(curve, t + h, 3);
            // Stops at k = 2 because p[k + 1] is then the third derivative, the last row an Eval
            // can hold.
            for (int k = 0; k < 3; ++k) {
                for (int i = 0; i < 3; ++i) {
                    double difference = (hi.p[k][i] - lo.p[k][i]) / (2 * h);
                    // Makes the tolerance relative for large derivatives and absolute near zero: a
                    // value of 99 allows 1e-3, a value of 0 allows 1e-5.
                    double scale = 1 + std::abs(e.p[k + 1][i]);
                    EXPECT_NEAR(e.p[k + 1][i], difference, 1e-5 * scale) << "curve " << curve << " d" << k + 1;
                }
            }
        }
    }
    for (int curve : curves) remove(curve);
}

TEST_F(CurveTest, ParameterOfAPositionAndTheNotOnCurveCode) {
    int curve = create(clampedCubic());
    Eval at = eval(curve, 0.3, 1);
    double t = -1;
    ASSERT_EQ(PK_CURVE_parameterise_vector(curve, at.p[0], &t), 0);
    EXPECT_NEAR(t, 0.3, 1e-9);
    // One millimetre beside the curve, along its normal.
    double len = std::hypot(at.p[1][0], at.p[1][1]);
    // Turning the tangent (dx, dy) into (-dy, dx) gives the normal, and dividing by its length
    // makes the step 1e-3 whatever the speed of the curve. A tangent of (3, 4) would give the
    // offset (-0.0008, 0.0006). The curve lies in the plane z = 0, so the third coordinate stays
    // 0.
    double off[3] = {at.p[0][0] - at.p[1][1] / len * 1e-3, at.p[0][1] + at.p[1][0] / len * 1e-3, 0};
    EXPECT_EQ(PK_CURVE_parameterise_vector(curve, off, &t), 67);
    EXPECT_EQ(std::string(lastError().function), "PK_CURVE_parameterise_vector");
    // The ends are found exactly.
    Eval end = eval(curve, 1);
    ASSERT_EQ(PK_CURVE_parameterise_vector(curve, end.p[0], &t), 0);
    // Compared without a tolerance: a caller may test the result against the end of the interval,
    // so a value such as 1 - 1e-16 would not do.
    EXPECT_EQ(t, 1.0);
    remove(curve);
}

TEST_F(CurveTest, EvaluationOutsideABoundedCurveGives1010) {
    int curve = create(clampedCubic());
    double out[1][3];
    EXPECT_EQ(PK_CURVE_eval(curve, 1.5, 0, out), 1010);
    // NaN makes every ordered comparison false, so a range check written as "below low or above
    // high" would let it through; it has to be refused like any other outside parameter.
    EXPECT_EQ(PK_CURVE_eval(curve, std::nan(""), 0, out), 1010);
    // Rounding noise just past the end is accepted, so callers need not clamp a parameter they
    // computed themselves.
    EXPECT_EQ(PK_CURVE_eval(curve, 1.0 + 1e-12, 0, out), 0);
    remove(curve);
}

TEST_F(CurveTest, BCurveOverAnInterval) {
    int curve = create(clampedCubic());
    int piece = 0;
    // An interval of zero length has its own code, and the output tag must keep the value it had
    // before the call.
    EXPECT_EQ(PK_CURVE_make_bcurve_2(curve, PK_INTERVAL_s{{0.4, 0.4}}, nullptr, &piece, nullptr), 5028);
    EXPECT_EQ(piece, 0);
    ASSERT_EQ(PK_CURVE_make_bcurve_2(curve, PK_INTERVAL_s{{0.25, 0.75}}, nullptr, &piece, nullptr), 0);
    // The piece is evaluated at the ends of its own interval rather than at 0.25 and 0.75, so the
    // check does not depend on how the piece is parameterised.
    PK_INTERVAL_s r = interval(piece);
    Eval a = eval(piece, r.value[0]), b = eval(piece, r.value[1]);
    Eval ea = eval(curve, 0.25), eb = eval(curve, 0.75);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a.p[0][i], ea.p[0][i], 1e-12);
        EXPECT_NEAR(b.p[0][i], eb.p[0][i], 1e-12);
    }
    int again = 0;
    // The interval starts on the curve but ends beyond its last parameter, 1. It must be refused
    // as a whole, not cut down to 0.5 to 1; the exact code is left open.
    EXPECT_NE(PK_CURVE_make_bcurve_2(curve, PK_INTERVAL_s{{0.5, 2.0}}, nullptr, &again, nullptr), 0);
    EXPECT_EQ(again, 0);
    remove(piece);
    remove(curve);
}

TEST_F(CurveTest, EllipsesKeepTheirFirstRadiusAlongTheReferenceDirection) {
    struct Case {
        double r1, r2, ref[2];
        double at0[2], atQuarter[2];
    };
    // Expected points follow from the centre (5, 0). In the first case parameter 0 lies 2 along
    // (0, 1), at (5, 2), and a quarter turn later the point lies 1 along (-1, 0), at (4, 0). In
    // the second they are 1 along (1, 0), at (6, 0), and 2 along (0, 1), at (5, 2).
    const Case cases[] = {
        {2, 1, {0, 1}, {5, 2}, {4, 0}},   // major radius first, turned by 90 degrees
        {1, 2, {1, 0}, {6, 0}, {5, 2}},   // minor radius first
    };
    for (const Case& c : cases) {
        pkx::EllipseSf sf;
        sf.basis_set.location[0] = 5;
        sf.basis_set.ref_direction[0] = c.ref[0];
        sf.basis_set.ref_direction[1] = c.ref[1];
        sf.R1 = c.r1;
        sf.R2 = c.r2;
        int ellipse = 0;
        ASSERT_EQ(PK_ELLIPSE_create(&sf, &ellipse), 0);
        PK_INTERVAL_s r = interval(ellipse);
        EXPECT_NEAR(r.value[0], 0, 1e-15);
        EXPECT_NEAR(r.value[1], 2 * kPi, 1e-12);
        Eval a = eval(ellipse, 0), b = eval(ellipse, kPi / 2);
        EXPECT_NEAR(a.p[0][0], c.at0[0], 1e-9);
        EXPECT_NEAR(a.p[0][1], c.at0[1], 1e-9);
        EXPECT_NEAR(b.p[0][0], c.atQuarter[0], 1e-9);
        EXPECT_NEAR(b.p[0][1], c.atQuarter[1], 1e-9);
        double t = -1;
        ASSERT_EQ(PK_CURVE_parameterise_vector(ellipse, b.p[0], &t), 0);
        EXPECT_NEAR(t, kPi / 2, 1e-9);
        // A B-curve over an interval that runs past the reference direction.
        int arc = 0;
        // The interval is centred on 2 pi, the same point as parameter 0, so the middle of the arc
        // has to coincide with `a`.
        ASSERT_EQ(PK_CURVE_make_bcurve_2(ellipse, PK_INTERVAL_s{{1.5 * kPi, 2.5 * kPi}}, nullptr, &arc, nullptr), 0);
        PK_INTERVAL_s ar = interval(arc);
        Eval mid = eval(arc, 0.5 * (ar.value[0] + ar.value[1]));
        EXPECT_NEAR(mid.p[0][0], a.p[0][0], 1e-9);
        EXPECT_NEAR(mid.p[0][1], a.p[0][1], 1e-9);
        // `arc` still holds a live tag here, and the removal below relies on the refused call
        // leaving it alone.
        EXPECT_EQ(PK_CURVE_make_bcurve_2(ellipse, PK_INTERVAL_s{{1, 1}}, nullptr, &arc, nullptr), 5028);
        remove(arc);
        remove(ellipse);
    }
    pkx::EllipseSf flat;
    // Only the first radius is set; the second keeps its default, and such an ellipse must be
    // refused.
    flat.R1 = 1;
    int none = 0;
    EXPECT_NE(PK_ELLIPSE_create(&flat, &none), 0);
}

// Each case spoils one aspect of a form that is otherwise accepted, so a refusal can be traced to
// that aspect.
TEST_F(CurveTest, BadFormsAreRefusedWithACode) {
    struct Case {
        const char* name;
        Form form;
    };
    Form zeroDim = clampedCubic();
    // record() guards its division and reports 0 vertices for this form, so the zero dimension
    // reaches the kernel.
    zeroDim.dim = 0;
    Form notFinite = clampedCubic();
    notFinite.vertex[4] = std::nan("");
    Form disorder = clampedCubic();
    disorder.knots = {0, 0.7, 0.5};
    Form highDegree = clampedCubic();
    highDegree.degree = 5;
    // Degree 5 needs at least 6 vertices and the cubic has 5. The multiplicities add up to 12 = 6
    // + 5 + 1, which would be a proper knot vector for 6 vertices.
    highDegree.mults = {6, 6};
    highDegree.knots = {0, 1};
    Form counts = clampedCubic();
    // The sum must be vertices + degree + 1 = 5 + 3 + 1 = 9, and this one is 10.
    counts.mults = {4, 2, 4};
    Form weight = quarterCircle();
    // Index 7 is the fourth number of the second vertex, its weight.
    weight.vertex[7] = 0;
    Form badToken = clampedCubic();
    badToken.form = 8659;
    const Case cases[] = {{"vertex dimension 0", zeroDim},    {"not finite", notFinite},  {"knots out of order", disorder},
                          {"degree above the vertex count", highDegree}, {"multiplicities", counts},
                          {"zero weight", weight},             {"form token", badToken}};
    // Taken by value because record() is not const and returns pointers into the form; `c` has to
    // stay alive until the create call is done.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        PK_BCURVE_sf_s sf = c.form.record();
        int tag = 0;
        int code = PK_BCURVE_create(&sf, &tag);
        EXPECT_NE(code, 0);
        EXPECT_EQ(tag, 0);
        EXPECT_EQ(lastError().code, code);
        // Checked inside the loop as well as in TearDown, so an entity left behind is reported
        // under the name of its case.
        EXPECT_EQ(entityCount(), entitiesAtStart);
    }
}

TEST_F(CurveTest, ReversalReparameterisationAndTransform) {
    Form line{1, 3, {0, 0, 0, 1, 1, 0}, {2, 2}, {0, 1}};
    int curve = create(line);
    int reversed = 0;
    // Reversal makes a new curve and leaves the source as it was, which the transform check
    // further down relies on when it expects the end of `curve` at (1, 1) plus the translation.
    ASSERT_EQ(PK_CURVE_make_curve_reversed(curve, &reversed), 0);
    Eval start = eval(reversed, interval(reversed).value[0]);
    EXPECT_NEAR(start.p[0][0], 1, 1e-15);
    EXPECT_NEAR(start.p[0][1], 1, 1e-15);

    int cubic = create(unclampedQuadratic());
    // These points must be taken first, since reparameterising changes the curve in place:
    // afterwards the old parameters 2 and 4 are reached at 0 and 1.
    Eval before = eval(cubic, 2), beforeEnd = eval(cubic, 4);
    ASSERT_EQ(PK_BCURVE_reparameterise(cubic, PK_INTERVAL_s{{0, 1}}, nullptr), 0);
    PK_INTERVAL_s r = interval(cubic);
    EXPECT_EQ(r.value[0], 0);
    EXPECT_EQ(r.value[1], 1);
    Eval after = eval(cubic, 0), afterEnd = eval(cubic, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(after.p[0][i], before.p[0][i], 1e-12);
        EXPECT_NEAR(afterEnd.p[0][i], beforeEnd.p[0][i], 1e-12);
    }

    double by[3] = {0.5, -2, 0};
    int move = 0;
    ASSERT_EQ(PK_TRANSF_create_translation(by, &move), 0);
    int geoms[] = {curve, cubic};
    ASSERT_EQ(PK_GEOM_transform_2(2, geoms, move, 0, nullptr, nullptr, nullptr), 0);
    Eval moved = eval(curve, 1);
    EXPECT_NEAR(moved.p[0][0], 1.5, 1e-12);
    EXPECT_NEAR(moved.p[0][1], -1, 1e-12);
    // The first entry could be moved but the second is a transform, not geometry. Had the call
    // moved entries one by one before failing, the end of `curve` would be at x = 2 instead of
    // 1.5.
    int bad[] = {curve, move};
    EXPECT_NE(PK_GEOM_transform_2(2, bad, move, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(eval(curve, 1).p[0][0], 1.5, 1e-12) << "a refused transform moves nothing";
    int all[] = {curve, reversed, cubic, move};
    ASSERT_EQ(PK_ENTITY_delete(4, all), 0);
}

TEST_F(CurveTest, SplinesPassTheirPositionsOverTheUnitRange) {
    const double open[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 0, 0};
    pkx::SplineResults results;
    ASSERT_EQ(PK_BCURVE_create_spline_2(4, open, nullptr, &results), 0);
    ASSERT_EQ(results.n_curves, 1);
    // The tag is read before the results are released; releasing them frees the array, not the
    // curve, which still has to be removed.
    int curve = results.curves[0];
    PK_BCURVE_spline_r_f(&results);
    PK_INTERVAL_s r = interval(curve);
    EXPECT_EQ(r.value[0], 0);
    EXPECT_EQ(r.value[1], 1);
    for (int i = 0; i < 4; ++i) {
        double t = -1;
        // A return of 0 is the real check here: a position off the curve would give 67.
        ASSERT_EQ(PK_CURVE_parameterise_vector(curve, open + 3 * i, &t), 0) << i;
    }
    EXPECT_NEAR(eval(curve, 1).p[0][0], 2, 1e-12);
    remove(curve);

    pkx::SplineOptions periodic;
    periodic.periodic = true;
    // Uses only the first three of the four positions: (0, 0), (1, 0) and (1, 1).
    ASSERT_EQ(PK_BCURVE_create_spline_2(3, open, &periodic, &results), 0);
    curve = results.curves[0];
    PK_BCURVE_spline_r_f(&results);
    // Three positions give a seam knot of multiplicity two: the form comes back as the
    // open curve that unwraps the periodic one, still closed.
    Asked a = ask(curve);
    EXPECT_TRUE(a.closed);
    Form back{a.degree, a.dim, a.vertex, a.mults, a.knots, a.periodic, a.closed};
    int again = create(back);
    PK_INTERVAL_s ra = interval(curve), rb = interval(again);
    // Both curves are sampled at equal fractions of their own intervals, so only the shapes must
    // agree, not the parameter values.
    for (double f : {0.0, 0.3, 0.9}) {
        Eval x = eval(curve, ra.value[0] + f * (ra.value[1] - ra.value[0]));
        Eval y = eval(again, rb.value[0] + f * (rb.value[1] - rb.value[0]));
        EXPECT_NEAR(x.p[0][0], y.p[0][0], 1e-12);
        EXPECT_NEAR(x.p[0][1], y.p[0][1], 1e-12);
    }
    remove(again);
    for (int i = 0; i < 3; ++i) {
        double t = -1;
        EXPECT_EQ(PK_CURVE_parameterise_vector(curve, open + 3 * i, &t), 0) << i;
    }
    remove(curve);

    // Two equal positions leave no length to run a curve through, so no curve may be reported.
    const double repeated[] = {0, 0, 0, 0, 0, 0};
    EXPECT_NE(PK_BCURVE_create_spline_2(2, repeated, nullptr, &results), 0);
    EXPECT_EQ(results.n_curves, 0);
}

TEST_F(CurveTest, AFigureEightSplitsIntoThreePiecesAtItsCrossing) {
    // Through points of a lemniscate, open at its left tip so it crosses itself once.
    std::vector<double> points;
    for (int i = 0; i <= 16; ++i) {
        // Seventeen points at steps of 2 pi / 17: the next step would return to the first point,
        // so the spline stays open.
        double s = -kPi / 2 + 2 * kPi * i / 17.0;
        points.insert(points.end(), {std::cos(s), std::sin(2 * s) / 2, 0});
    }
    pkx::SplineResults spline;
    ASSERT_EQ(PK_BCURVE_create_spline_2(int(points.size() / 3), points.data(), nullptr, &spline), 0);
    int curve = spline.curves[0];
    PK_BCURVE_spline_r_f(&spline);
    pkx::SelfInts found;
    ASSERT_EQ(PK_CURVE_find_self_int(curve, nullptr, &found), 0);
    ASSERT_EQ(found.n_self_ints, 1);
    // The tolerance is loose because the spline meets the lemniscate only at the given points and
    // may stray a little between them.
    EXPECT_NEAR(found.self_ints[0].position[0], 0, 1e-3);
    EXPECT_NEAR(found.self_ints[0].position[1], 0, 1e-3);
    pkx::FixSelfIntResults fixed;
    ASSERT_EQ(PK_CURVE_fix_self_int(curve, &found, nullptr, &fixed), 0);
    EXPECT_EQ(fixed.status, 24040);
    ASSERT_EQ(fixed.n_pieces, 3);
    std::vector<int> pieces;
    for (int i = 0; i < fixed.n_pieces; ++i) {
        EXPECT_NE(fixed.pieces[i].curve, curve);
        // Tags are copied out because the pieces array goes away with the results below. `found`
        // is released only after the fix call, which reads it.
        pieces.push_back(fixed.pieces[i].curve);
    }
    PK_CURVE_fix_self_int_r_f(&fixed);
    PK_CURVE_self_ints_f(&found);
    // The middle piece is the loop: both its ends sit on the crossing.
    PK_INTERVAL_s r = interval(pieces[1]);
    Eval a = eval(pieces[1], r.value[0]), b = eval(pieces[1], r.value[1]);
    EXPECT_NEAR(a.p[0][0], b.p[0][0], 1e-7);
    EXPECT_NEAR(a.p[0][1], b.p[0][1], 1e-7);
    // The pieces are entities of their own, separate from the source curve, which is still alive
    // and is removed at the end.
    ASSERT_EQ(PK_ENTITY_delete(3, pieces.data()), 0);

    int simple = create(clampedCubic());
    ASSERT_EQ(PK_CURVE_find_self_int(simple, nullptr, &found), 0);
    EXPECT_EQ(found.n_self_ints, 0);
    PK_CURVE_self_ints_f(&found);
    remove(simple);
    remove(curve);
}

TEST_F(CurveTest, PolylinesAndTheNearestPoint) {
    int curve = create(quarterCircle());
    int n = 0;
    double* points = nullptr;
    ASSERT_EQ(PK_CURVE_output_vectors(curve, interval(curve), 1e-4, 0.1, 0.05, 0, &n, &points), 0);
    ASSERT_GE(n, 2);
    EXPECT_NEAR(points[0], 1, 1e-12);
    // Points are packed as x, y, z, so the last one starts at 3n - 3 and this index is its y: the
    // quarter circle ends at (0, 1).
    EXPECT_NEAR(points[3 * n - 2], 1, 1e-12);
    for (int i = 1; i < n; ++i) {
        double chord = std::hypot(points[3 * i] - points[3 * i - 3], points[3 * i + 1] - points[3 * i - 2]);
        EXPECT_LE(chord, 0.05 + 1e-12);
        EXPECT_NEAR(std::hypot(points[3 * i], points[3 * i + 1]), 1, 1e-9);
    }
    PK_MEMORY_free(points);
    // Tolerances that are not positive fall back to the display defaults; no chord limit then.
    ASSERT_EQ(PK_CURVE_output_vectors(curve, interval(curve), 0, -1, 0, 0, &n, &points), 0);
    EXPECT_GT(n, 10);
    PK_MEMORY_free(points);

    // A chain of straight pieces keeps its corners.
    int chain = create(Form{1, 3, {0, 0, 0, 1, 0, 0, 1, 1, 0}, {2, 1, 2}, {0, 0.5, 1}});
    // The chord limit of 100 far exceeds the chain's total length of 2, and straight pieces have
    // no deviation to refine, so the point at the corner has to come from the interior knot at
    // 0.5.
    ASSERT_EQ(PK_CURVE_output_vectors(chain, interval(chain), 1e-4, 0.1, 100, 0, &n, &points), 0);
    bool corner = false;
    // The narrow tolerance accepts only the corner (1, 0) itself; a sample that merely passes near
    // it does not count.
    for (int i = 0; i < n; ++i) corner = corner || (std::abs(points[3 * i] - 1) < 1e-12 && std::abs(points[3 * i + 1]) < 1e-12);
    EXPECT_TRUE(corner);
    PK_MEMORY_free(points);
    remove(chain);

    const double outside[3] = {2, 2, 0};
    int point = 0;
    ASSERT_EQ(PK_POINT_create(outside, &point), 0);
    int count = 0;
    pkx::Range* ranges = nullptr;
    ASSERT_EQ(PK_GEOM_range_local(curve, point, nullptr, &count, &ranges), 0);
    ASSERT_EQ(count, 1);
    // From (2, 2) the nearest point of the unit circle lies on the diagonal, at (0.7071, 0.7071),
    // within the quarter. The distance is that to the centre less the radius: 2.8284 - 1 = 1.8284.
    EXPECT_NEAR(ranges[0].end[0].vector[0], std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(ranges[0].end[0].vector[1], std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(ranges[0].distance, std::sqrt(8.0) - 1, 1e-9);
    PK_MEMORY_free(ranges);
    int both[] = {curve, point};
    ASSERT_EQ(PK_ENTITY_delete(2, both), 0);
}

}  // namespace
}  // namespace kerneltest
