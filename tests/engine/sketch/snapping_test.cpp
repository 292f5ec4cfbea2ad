// Snapping and sketch picking: the grid rule, priorities between crossings, key
// points, the shape's first point, curves and alignment guides, and the pick mask.
#include "engine/sketch/inputsubmodemanager.h"
#include "engine/sketch/sketchconstants.h"
#include "tests/engine/sketch/sketchtesting.h"

using namespace zp;
using namespace zp::test;

namespace {

constexpr double kStep = 0.001;  // the engine's grid step in these tests
constexpr double kTolerance = 1e-4;

class SnappingTest : public SketchFixture {
protected:
    void SetUp() override {
        SketchFixture::SetUp();
        engine().grid.step = kStep;
        sketch = newSketch();
    }
    // A sub-mode over the sketch with the given pick mask (no owning tool).
    std::shared_ptr<InputSubModeManager> subMode(uint16_t mask) {
        sketch->generateVertexBuffers(false);
        return std::make_shared<InputSubModeManager>(std::weak_ptr<InputManager>{}, sketch, mask);
    }
    // A ray straight down onto the plane point.
    static TouchEvent at(double x, double y) {
        TouchEvent e;
        e.rayOrigin = {x, y, 1};
        e.rayDirection = {0, 0, -1};
        e.pickTolerance = kTolerance;
        return e;
    }

    std::shared_ptr<SketchElement> sketch;
};

void expectPoint(std::optional<SketchSnap> const& snap, double2 p, SketchSnap::Kind kind) {
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->kind, kind);
    EXPECT_NEAR(snap->point.x, p.x, 1e-12);
    EXPECT_NEAR(snap->point.y, p.y, 1e-12);
}

}  // namespace

TEST_F(SnappingTest, GridNodeWithinThreeTenthsOfAStep) {
    auto sub = subMode(sketch_pick::Curves);
    struct Case {
        double offset;  // in grid steps, along x from the node (0.010, 0.020)
        bool snaps;
    };
    for (Case c : {Case{0.0, true}, Case{0.29, true}, Case{-0.29, true}, Case{0.31, false}, Case{0.5 + 0.01, false}}) {
        SCOPED_TRACE(c.offset);
        const double x = 0.010 + c.offset * kStep;
        expectPoint(sub->snapPoint(at(x, 0.020)), c.snaps ? double2{0.010, 0.020} : double2{x, 0.020},
                    SketchSnap::Free);
    }
    // Snap mode 1 always takes the node; a tie goes away from zero.
    engine().configuration.gridMode = 1;
    expectPoint(sub->snapPoint(at(0.0104, -0.0025)), {0.010, -0.003}, SketchSnap::Free);
    EXPECT_EQ(gridSnapped({0.0005, -0.0005}, kStep, true), (double2{0.001, -0.001}));
}

TEST_F(SnappingTest, ARayAlongThePlaneGivesNoPoint) {
    auto sub = subMode(sketch_pick::Curves);
    TouchEvent along = at(0, 0);
    along.rayDirection = {1, 0, 0};
    EXPECT_FALSE(sub->snapPoint(along));
    // A hit behind the ray origin still counts.
    TouchEvent behind = at(0.002, 0.003);
    behind.rayDirection = {0, 0, 1};
    expectPoint(sub->snapPoint(behind), {0.002, 0.003}, SketchSnap::Free);
}

TEST_F(SnappingTest, CrossingBeatsKeyPointWhichBeatsTheCurve) {
    auto segment = add<Segment2D>(*sketch, double2{0, 0}, double2{0.01, 0});
    auto sub = subMode(sketch_pick::Curves);
    // On the curve, away from its key points: its nearest point, on the grid here.
    auto onCurve = sub->snapPoint(at(0.0031, 0.00005));
    expectPoint(onCurve, {0.003, 0}, SketchSnap::OnCurve);
    EXPECT_EQ(onCurve->curveId, segment->zephanId);
    auto offGrid = sub->snapPoint(at(0.00345, 0.00005));
    expectPoint(offGrid, {0.00345, 0}, SketchSnap::OnCurve);
    // Near its end: the key point.
    auto key = sub->snapPoint(at(0.01, 0.00003));
    expectPoint(key, {0.01, 0}, SketchSnap::KeyPoint);
    EXPECT_EQ(key->curveId, segment->zephanId);
    // A crossing next to the key point wins.
    sketch->contourPoints.push_back({0.01003, 0});
    expectPoint(sub->snapPoint(at(0.01, 0.00003)), {0.01003, 0}, SketchSnap::Intersection);
}

TEST_F(SnappingTest, TheShapesFirstPointClosesIt) {
    add<Segment2D>(*sketch, double2{0.00005, 0}, double2{0.01, 0.01});
    auto sub = subMode(sketch_pick::Curves);
    sub->points.points = {{0, 0}, {0.005, 0}};
    // With one placed point the curve's key point is taken.
    sub->points.points = {{0, 0}};
    expectPoint(sub->snapPoint(at(0.00003, 0)), {0.00005, 0}, SketchSnap::KeyPoint);
    sub->points.points = {{0, 0}, {0.005, 0}, {0.005, 0.005}};
    auto closing = sub->snapPoint(at(0.00003, 0));
    expectPoint(closing, {0, 0}, SketchSnap::KeyPoint);
    EXPECT_EQ(closing->curveId, kSketchNoEntity);
    // The live point does not count as placed.
    sub->points.points = {{0, 0}, {0.005, 0}};
    sub->points.hasLivePoint = true;
    expectPoint(sub->snapPoint(at(0.00003, 0)), {0.00005, 0}, SketchSnap::KeyPoint);
}

TEST_F(SnappingTest, GuidesOfRememberedKeyPointsAndTheirCrossing) {
    auto sub = subMode(sketch_pick::Curves);
    SketchSnap a{SketchSnap::KeyPoint, {0, 0}};
    a.tangent = double2{1, 0};  // horizontal: covered by the x guide already
    SketchSnap b{SketchSnap::KeyPoint, {0.0032, 0.0041}};
    sub->rememberedKeyPoints = {a};
    // Along the x guide of a: the grid node on the guide.
    auto single = sub->snapPoint(at(0.0072, 0.00004));
    expectPoint(single, {0.007, 0}, SketchSnap::Alignment);
    EXPECT_EQ(single->guideFrom, (double2{0, 0}));
    EXPECT_EQ(single->guideDirection, (double2{1, 0}));

    // Where a's horizontal guide meets b's vertical one.
    sub->rememberedKeyPoints = {a, b};
    auto crossing = sub->snapPoint(at(0.00321, 0.00002));
    expectPoint(crossing, {0.0032, 0}, SketchSnap::Intersection);
    EXPECT_TRUE(crossing->guideFrom && crossing->secondGuideFrom);
    EXPECT_NE(*crossing->guideFrom, *crossing->secondGuideFrom);
}

TEST_F(SnappingTest, PickMaskChoosesCurvesRegionsAndHidesRegionsUnderACurve) {
    auto segment = add<Segment2D>(*sketch, double2{0, 0}, double2{0.01, 0});
    auto drawing = subMode(sketch_pick::Curves);
    const ZephanId region{ZephanId::Type::Contour, sketch->zephanId.elementId, 1};
    sketch->drawable->geometry->append(
        MeshContourTriangle{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {0, 0, 1, 1}, region});

    // Mask 32 never returns regions.
    EXPECT_TRUE(drawing->pickSketch(at(0.005, 0.005)).empty());
    auto curve = drawing->pickSketch(at(0.005, 0.00002));
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_EQ(curve[0].zephanId, segment->zephanId);
    EXPECT_NEAR(curve[0].distanceToRay, 0.00002, 1e-9);

    auto selecting = std::make_shared<InputSubModeManager>(std::weak_ptr<InputManager>{}, sketch, 35);
    auto onRegion = selecting->pickSketch(at(0.005, 0.005));
    ASSERT_EQ(onRegion.size(), 1u);
    EXPECT_EQ(onRegion[0].zephanId, region);
    auto onCurve = selecting->pickSketch(at(0.005, 0.00002));
    ASSERT_EQ(onCurve.size(), 1u);
    EXPECT_EQ(onCurve[0].zephanId, segment->zephanId);

    selecting->pickingEnabled = false;
    EXPECT_TRUE(selecting->pickSketch(at(0.005, 0.00002)).empty());
}

TEST_F(SnappingTest, CurvesMeetingUnderThePointerAreBothPicked) {
    auto first = add<Segment2D>(*sketch, double2{0, 0}, double2{0.01, 0});
    auto second = add<Segment2D>(*sketch, double2{0.01, 0}, double2{0.01, 0.01});
    add<Segment2D>(*sketch, double2{0, 0.005}, double2{0.004, 0.005});
    auto sub = subMode(sketch_pick::Curves);
    auto corner = sub->pickSketch(at(0.01, -0.00001));
    ASSERT_EQ(corner.size(), 2u);
    EXPECT_EQ(corner[0].distanceToRay, corner[1].distanceToRay);
    auto middle = sub->pickSketch(at(0.005, 0));
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_EQ(middle[0].zephanId, first->zephanId);
    (void)second;
}
