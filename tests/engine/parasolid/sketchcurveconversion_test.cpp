// Sketch curves as kernel curves and wire bodies.
#include "engine/engine.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/cubicbezier2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/geometry3d/nurbs3d.h"
#include "engine/parasolid/parasolidcurves.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidrendering.h"
#include "engine/parasolid/sketchcurveconversion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zp {
namespace {

// The kernel session restarts around each test. The downward normal matters for the circle test:
// an axis that ignored the plane would come out as +z and fail.
class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::shared().parasolid.restart(); }
    void TearDown() override { Engine::shared().parasolid.restart(); }
    // The plane z = 0.5 seen from below: its normal is -z.
    std::shared_ptr<Workplane> plane =
        std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal({0, 0, 0.5}, {1, 0, 0}, {0, 0, -1}));
};

TEST_F(ConversionTest, CirclesFollowTheNormalAndTheirSenseArcsStartAtZero) {
    auto circle = std::make_shared<Circle2D>(double2{0.1, 0.2}, 0.05);
    // The same circle object is converted twice with only its flag changed, so the difference in
    // the axis comes from the flag.
    for (bool reversed : {false, true}) {
        circle->isReversed = reversed;
        auto made = parasolid::geometry2DToParasolid(circle, plane);
        ASSERT_EQ(made.size(), 1u);
        pkx::CircleSf sf;
        ASSERT_EQ(PK_CIRCLE_ask(made[0].curve, &sf), 0);
        // An unreversed circle turns about the plane's normal, here -z; reversing it flips the
        // axis to +z.
        EXPECT_NEAR(sf.basis_set.axis[2], reversed ? 1.0 : -1.0, 1e-15);
        EXPECT_NEAR(sf.basis_set.location[2], 0.5, 1e-15);
        // The direction sits in the axis, so the interval still covers one full turn upwards for
        // both senses.
        EXPECT_NEAR(made[0].interval.value[1] - made[0].interval.value[0], 2 * M_PI, 1e-12);
    }
    auto arc = std::make_shared<Arc2D>(double2{0, 0}, 1.0, double2{1, 0}, double2{0, 1});
    auto made = parasolid::geometry2DToParasolid(arc, plane);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0].interval.value[0], 0, 1e-12);
    // The arc runs from (1, 0) to (0, 1), a quarter turn, so its interval is 0 to pi/2 and not the
    // remaining three quarters.
    EXPECT_NEAR(made[0].interval.value[1], M_PI / 2, 1e-9);
}

TEST_F(ConversionTest, ASelfCrossingNurbsGivesPiecesAndNotItself) {
    std::vector<double2> points;
    for (int i = 0; i <= 16; ++i) {
        // Seventeen points along a figure of eight. It starts at s = -pi/2, on the crossing point
        // (0, 0), and i = 16 stops one step short of a full turn, so the curve stays open. The
        // second pass through the crossing falls between samples 8 and 9.
        const double s = -M_PI / 2 + 2 * M_PI * i / 17.0;
        points.push_back({std::cos(s), std::sin(2 * s) / 2});
    }
    auto eight = Nurbs2D::makeByInterpolation(points);
    ASSERT_TRUE(eight);
    auto pieces = parasolid::geometry2DToParasolid(eight, plane);
    ASSERT_EQ(pieces.size(), 3u);
    // A piece of zero or backward length would be of no use as a curve interval.
    for (auto const& p : pieces) EXPECT_LT(p.interval.value[0], p.interval.value[1]);
}

TEST_F(ConversionTest, ContoursBecomeWireBodiesUnlessACurveDoesNotConvert) {
    Contour square;
    const double2 corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) square.addCurve(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4]));
    square.addLoop({std::make_shared<Circle2D>(double2{0.5, 0.5}, 0.2)});
    // The flag chooses between all loops and the outer one: false gives four sides plus the
    // circle, five edges, and true gives the four sides only.
    auto whole = parasolid::makeWireBodyFromContour(square, plane, false);
    EXPECT_NE(whole.body, 0);
    EXPECT_EQ(whole.edges.size(), 5u);
    auto outer = parasolid::makeWireBodyFromContour(square, plane, true);
    EXPECT_EQ(outer.edges.size(), 4u);
    int type = 0;
    ASSERT_EQ(PK_BODY_ask_type(outer.body, &type), 0);
    EXPECT_EQ(type, PK_BODY_type_wire_c);

    // One curve that does not convert voids the whole contour. The segments and the circle would
    // convert by themselves, so the counts around the call show that their kernel curves are
    // removed again.
    square.addCurve(std::make_shared<CubicBezier2D>(double2{0, 0}, double2{0, 1}, double2{1, 1}, double2{1, 0}));
    int before = 0, after = 0;
    ASSERT_EQ(PKX_PARTITION_ask_n_entities(Engine::shared().parasolid.partition, &before), 0);
    auto none = parasolid::makeWireBodyFromContour(square, plane, false);
    ASSERT_EQ(PKX_PARTITION_ask_n_entities(Engine::shared().parasolid.partition, &after), 0);
    EXPECT_EQ(after, before) << "no converted curve stays behind";
    EXPECT_EQ(none.body, 0);
    EXPECT_TRUE(none.edges.empty());
    // Body 0 stands for failure, and an empty list of curves gives it too.
    EXPECT_EQ(parasolid::makeWireBodyFromCurves({}, {}).body, 0);
}

TEST_F(ConversionTest, AWireWithAHoleBecomesOneFaceKeepingTheBodyTag) {
    Contour square;
    const double2 corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) square.addCurve(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4]));
    square.addLoop({std::make_shared<Circle2D>(double2{0.5, 0.5}, 0.2)});
    auto wire = parasolid::makeWireBodyFromContour(square, plane, false);
    ASSERT_EQ(wire.edges.size(), 5u);
    // The list picks edges by index. The wire has five edges, so 99 is out of range and must be
    // skipped without spoiling the face.
    auto face = parasolid::makeFacesFromWire(wire.edges, {0, 1, 2, 3, 4, 99});
    ASSERT_TRUE(face);
    int body = 0, type = 0;
    ASSERT_EQ(PK_FACE_ask_body(*face, &body), 0);
    // The face is made in the wire body itself: the tag stays while the type changes from wire to
    // sheet, so a caller holding the wire's tag now holds the sheet.
    EXPECT_EQ(body, wire.body);
    ASSERT_EQ(PK_BODY_ask_type(body, &type), 0);
    EXPECT_EQ(type, PK_BODY_type_sheet_c);
    double area = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &*face, 1.0, nullptr, &area, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(area, 1 - M_PI * 0.04, 1e-9);
    int n = 0;
    int* loops = nullptr;
    ASSERT_EQ(PK_FACE_ask_loops(*face, &n, &loops), 0);
    // Stops the test unless there are two loops, since both entries are read below. The outer loop
    // is expected first.
    ASSERT_EQ(n, 2);
    int outer = 0, inner = 0;
    ASSERT_EQ(PK_LOOP_ask_type(loops[0], &outer), 0);
    ASSERT_EQ(PK_LOOP_ask_type(loops[1], &inner), 0);
    PK_MEMORY_free(loops);
    EXPECT_EQ(outer, pkx::token::loop_outer);
    EXPECT_EQ(inner, pkx::token::loop_inner);
}

TEST_F(ConversionTest, AFreeFormEdgeComesBackAsANurbsCurveAndRendersAsPoints) {
    std::vector<double2> points{{0, 0}, {0.3, 0.2}, {0.6, -0.1}, {1, 0.1}};
    auto spline = Nurbs2D::makeByInterpolation(points);
    ASSERT_TRUE(spline);
    auto made = parasolid::geometry2DToParasolid(spline, plane);
    // This spline does not cross itself, so it stays in one piece, and the wire made from it has a
    // single edge.
    ASSERT_EQ(made.size(), 1u);
    const int body = parasolid::makeWireBody(made[0].curve, made[0].interval);
    ASSERT_NE(body, 0);
    int n = 0;
    int* edges = nullptr;
    ASSERT_EQ(PK_BODY_ask_edges(body, &n, &edges), 0);
    ASSERT_EQ(n, 1);
    // The tag is copied out before the kernel's array is freed.
    const int edge = edges[0];
    PK_MEMORY_free(edges);
    auto curve = parasolid::edgeCurve(edge, {0, 0, -1});
    auto nurbs = std::dynamic_pointer_cast<Nurbs3D>(curve);
    ASSERT_TRUE(nurbs);
    // The curve remembers the edge it was read from, which links it back to the kernel.
    EXPECT_EQ(nurbs->kernelTag, edge);
    auto flat = nurbs->flatten();
    // Two points would be a straight chord; a bent curve needs more.
    ASSERT_TRUE(flat && flat->size() > 2);
    EXPECT_NEAR(flat->front().z, 0.5, 1e-12);

    auto element = std::make_shared<ParasolidBodyElement>(body);
    ParasolidRendering::shared().renderBodyElement(element, 0);
    const auto& lines = *element->drawable->geometry->drawablePolylines;
    ASSERT_EQ(lines.size(), 1u);
    // More vertices than the four interpolated points, so the drawn line follows the curve instead
    // of joining those points.
    EXPECT_GT(lines[0].vertexCount(), 4u);
    // The drawn line carries the edge's tag, so it can be traced back to its edge.
    EXPECT_EQ(lines[0].zephanId.topologyId, uint32_t(edge));
}

}  // namespace
}  // namespace zp
