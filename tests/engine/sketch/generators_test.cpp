// Shape generators: completion, the curves they make from points and typed values,
// value fields and where their labels sit, arrowheads and label facing.
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/sketch/geometrysubmodemanager.h"
#include "engine/sketch/sketchconstants.h"
#include "engine/sketch/sketchcurvegenerators.h"
#include "engine/sketch/sketchnurbsgenerators.h"
#include "engine/sketch/sketchpolylinegenerator.h"
#include "engine/sketch/sketchrectanglegenerator.h"
#include "tests/engine/sketch/sketchtesting.h"

#include <array>
#include <cmath>
#include <numbers>

using namespace zp;
using namespace zp::test;

namespace {

constexpr double kPi = std::numbers::pi;

class GeneratorTest : public SketchFixture {
protected:
    // Builds generator input from plain points. The live flag sets hasLivePoint, which the
    // circle's preview uses to choose the direction of its diameter line.
    static SketchInputPoints input(std::vector<double2> p, bool live = false) {
        SketchInputPoints points;
        points.points = std::move(p);
        points.hasLivePoint = live;
        return points;
    }
    // Records a value as typed for the point at this index. Values are appended, so one point can
    // hold several, such as a rectangle's width and height; many generators ignore or refuse a
    // value stored at the wrong index.
    static void type(SketchInputPoints& points, uint64_t index, int64_t field, double value) {
        points.typedValues[index].push_back({field, value});
    }
    static const double4x4& xy() {
        static const double4x4 m = double4x4::identity();
        return m;
    }
    // Distances of labels and dimension lines from the geometry are multiples of this tolerance,
    // so the expected positions are written with it and not as fixed numbers.
    static double t() { return sketchPickTolerance(); }
};

void expectNear(double2 a, double2 b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

}  // namespace

// Codes 1 to 7 each give a generator and 8 gives none. With no points there must be no fields, no
// completion and no geometry; the preview is null except for code 7, which returns one that is
// present but empty.
TEST_F(GeneratorTest, FreshGeneratorsHaveNothingToShow) {
    for (InputSubmode code = 1; code <= 7; ++code) {
        SCOPED_TRACE(code);
        auto generator = makeSketchGenerator(code);
        ASSERT_TRUE(generator);
        const SketchInputPoints none;
        auto preview = generator->drawPreview(none, xy());
        if (code == 7) {
            ASSERT_TRUE(preview);
            EXPECT_EQ(preview->stats(), DrawableGeometryStats{});
        } else {
            EXPECT_FALSE(preview);
        }
        EXPECT_TRUE(generator->valueFields(none).empty());
        EXPECT_FALSE(generator->hasEnoughPoints(none));
        EXPECT_FALSE(generator->makeGeometry(none));
        // updatePreview fills the generator's own preview object, so that object has to exist and
        // stay empty even when drawPreview returned null.
        generator->updatePreview(none, xy());
        EXPECT_EQ(generator->preview->geometry->stats(), DrawableGeometryStats{});
    }
    EXPECT_FALSE(makeSketchGenerator(8));
}

TEST_F(GeneratorTest, ArrowheadLiesAlongTheAngleTurnedAQuarter) {
    // At angle 0 and scale 1 the tip is at the origin and the base lies 5 up the y axis, 1.2 to
    // either side.
    auto head = SketchElementGenerator::makeArrowhead(xy(), {0, 0}, 0, 1.0f);
    EXPECT_EQ(head.p0, (float3{0, 0, 0}));
    EXPECT_EQ(head.p1, (float3{-1.2f, 5, 0}));
    EXPECT_EQ(head.p2, (float3{1.2f, 5, 0}));
    // On a raised plane with the tip elsewhere and a quarter turn: the base lies towards -x.
    double4x4 raised = double4x4::identity();
    raised[3] = {0, 0, 2, 1};
    // Scale 2 turns the base corner (-1.2, 5) into (-2.4, 10), the quarter turn takes it to (-10,
    // -2.4), and adding the tip (1, 1) gives the x and y expected for p1.
    auto turned = SketchElementGenerator::makeArrowhead(raised, {1, 1}, kPi / 2, 2.0f);
    EXPECT_NEAR(turned.p0.x, 1, 1e-6);
    EXPECT_NEAR(turned.p0.z, 2, 1e-6);
    EXPECT_NEAR(turned.p1.x, 1 - 10, 1e-5);
    EXPECT_NEAR(turned.p1.y, 1 - 2.4, 1e-5);
}

TEST_F(GeneratorTest, PolylineAngleIsShownSmallAndTypedOnThePointersSide) {
    SketchPolylineGenerator line;
    auto points = input({{0, 0}, {1, 0}, {1, 1}});
    // The corner at (1,0) can be measured as a quarter turn or as three quarters. The field shows
    // the smaller one, while measuredAngle keeps the turn as measured.
    auto angle = line.valueField(points, 30);
    ASSERT_TRUE(angle);
    EXPECT_NEAR(angle->value, kPi / 2, 1e-12);
    ASSERT_TRUE(angle->measuredAngle);
    EXPECT_NEAR(*angle->measuredAngle, 3 * kPi / 2, 1e-12);
    EXPECT_EQ(angle->formatterType, FormatterType::Angle);

    // The sign of the stored angle records the side the pointer is on. The angle counts from the
    // direction back to (0,0), which is pi, so -1 points along pi - 1 and the end stays above the
    // line; +1 would have put it below.
    auto stored = line.setValue(points, 30, 1.0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, -1.0);
    type(points, 2, 30, *stored);
    auto made = std::dynamic_pointer_cast<Polyline2D>(line.makeGeometry(points));
    ASSERT_TRUE(made);
    ASSERT_EQ(made->points->size(), 3u);
    expectNear(made->points->at(2), {1 - std::cos(1.0), std::sin(1.0)});
    expectNear(made->points->at(2), {0.4597, 0.8415}, 1e-4);

    // A length typed for the first point and an angle for the second change nothing.
    auto ignored = input({{0, 0}, {1, 0}, {1, 1}});
    // No segment ends at point 0, so a length has nothing to stretch there, and at point 1 there
    // is no earlier segment to measure an angle from.
    type(ignored, 0, 29, 5);
    type(ignored, 1, 30, 0.5);
    EXPECT_EQ(SketchPolylineGenerator::adjustedPoints(ignored), ignored.points);
    // A typed length stretches the segment being drawn.
    auto stretched = input({{0, 0}, {3, 4}});
    type(stretched, 1, 29, 10);
    // The segment from (0,0) to (3,4) is 5 long; a typed 10 doubles it and keeps its direction.
    expectNear(SketchPolylineGenerator::adjustedPoints(stretched).back(), {6, 8});
}

// Closing needs at least four points with the last on the first, where a gap of 5e-9 still counts
// as closed. Going out and straight back, with three points, does not complete the line.
TEST_F(GeneratorTest, PolylineCompletesWhenItClosesOrWithTwoPointsInSnapMode) {
    SketchPolylineGenerator line;
    EXPECT_TRUE(line.hasEnoughPoints(input({{0, 0}, {1, 0}, {1, 1}, {0, 0}})));
    EXPECT_TRUE(line.hasEnoughPoints(input({{0, 0}, {1, 0}, {1, 1}, {0, 5e-9}})));
    EXPECT_FALSE(line.hasEnoughPoints(input({{0, 0}, {1, 0}, {0, 0}})));
    EXPECT_FALSE(line.hasEnoughPoints(input({{0, 0}, {1, 0}, {1, 1}, {0, 1}})));
    EXPECT_FALSE(line.hasEnoughPoints(input({{0, 0}, {1, 0}})));
    // Set last because the checks above need the earlier mode. The same two points fail just
    // before and pass just after, so the generator reads the setting at each call.
    engine().configuration.gridMode = 1;
    EXPECT_TRUE(line.hasEnoughPoints(input({{0, 0}, {1, 0}})));
}

TEST_F(GeneratorTest, PolylinePreviewDimensionsTheLastSegmentAndItsAngle) {
    SketchPolylineGenerator line;
    // The last two points coincide, so the segment being drawn has no direction and nothing can be
    // dimensioned.
    EXPECT_FALSE(line.drawPreview(input({{0, 0}, {1, 0}, {1, 0}}), xy()));
    auto one = line.drawPreview(input({{0, 0}, {2, 0}}), xy());
    ASSERT_TRUE(one);
    // One dimension line with an arrowhead at each end, each arrowhead being a single triangle.
    EXPECT_EQ(one->drawablePolylines->size(), 1u);
    EXPECT_EQ(one->meshContourTriangles->size(), 2u);
    auto dimension = one->drawablePolylines->front();
    ASSERT_EQ(dimension.vertexCount(), 4u);
    // The segment lies on y = 0, so this height is the dimension line's distance from it.
    EXPECT_NEAR(dimension.vertices->at(1).y, 10 * t(), 1e-6);

    // Straight on: an angle of a half turn is drawn; folding back draws no angle.
    auto straight = line.drawPreview(input({{0, 0}, {1, 0}, {2, 0}}), xy());
    ASSERT_TRUE(straight);
    // The second polyline is the angle's arc. A fold back leaves an angle of zero, so just the
    // dimension line and its two arrowheads remain.
    EXPECT_EQ(straight->drawablePolylines->size(), 2u);
    EXPECT_NEAR(line.valueField(input({{0, 0}, {1, 0}, {2, 0}}), 30)->value, kPi, 1e-12);
    auto back = line.drawPreview(input({{0, 0}, {1, 0}, {0.5, 0}}), xy());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->drawablePolylines->size(), 1u);
    EXPECT_EQ(back->meshContourTriangles->size(), 2u);
}

TEST_F(GeneratorTest, RectangleRunsRoundItsCornersWithLabelsOutside) {
    SketchRectangleGenerator rectangle;
    auto points = input({{0, 0}, {2, -1}});
    auto made = std::dynamic_pointer_cast<Polyline2D>(rectangle.makeGeometry(points));
    ASSERT_TRUE(made);
    // The outline leaves the first corner along y, and the first corner is repeated to close it.
    // The corner opposite the first is therefore at index 2, which the test of typed sizes relies
    // on.
    EXPECT_EQ(*made->points, (std::vector<double2>{{0, 0}, {0, -1}, {2, -1}, {2, 0}, {0, 0}}));
    EXPECT_TRUE(rectangle.hasEnoughPoints(points));

    auto width = rectangle.valueField(points, 31);
    auto height = rectangle.valueField(points, 32);
    ASSERT_TRUE(width && height);
    EXPECT_DOUBLE_EQ(width->value, 2);
    // Labels sit outside the outline, here 9 tolerances below the lower edge and 11 to the right
    // of the right edge. The height's label is turned to run along its edge.
    expectNear(width->position, {1, -1 - 9 * t()}, 1e-6);
    EXPECT_DOUBLE_EQ(height->value, 1);
    expectNear(height->position, {2 + 11 * t(), -0.5}, 1e-6);
    EXPECT_DOUBLE_EQ(height->angle, -kPi / 2);

    auto preview = rectangle.drawPreview(points, xy());
    ASSERT_TRUE(preview);
    // Width and height each give a dimension line and two arrowheads.
    EXPECT_EQ(preview->drawablePolylines->size(), 2u);
    EXPECT_EQ(preview->meshContourTriangles->size(), 4u);

    // Coinciding corners make nothing, but the sizes can be typed already: both fields sit
    // at the corner, at 0 until a size is typed.
    auto none = input({{1, 1}, {1, 1}});
    EXPECT_FALSE(rectangle.makeGeometry(none));
    EXPECT_FALSE(rectangle.previewPolyline(none));
    const auto waiting = rectangle.valueFields(none);
    ASSERT_EQ(waiting.size(), 2u);
    for (auto const& field : waiting) {
        EXPECT_EQ(field.value, 0);
        expectNear(field.position, {1, 1}, 1e-12);
    }
    EXPECT_FALSE(rectangle.drawPreview(none, xy()));
}

TEST_F(GeneratorTest, TypedRectangleSizesKeepThePointersQuadrant) {
    SketchRectangleGenerator rectangle;
    auto points = input({{0, 0}, {-1, 1}});
    type(points, 1, 31, 3);
    auto made = SketchRectangleGenerator::rectangle(points);
    ASSERT_TRUE(made);
    // The typed 3 replaces the distance in x while its sign comes from the pointer, which is left
    // of the first corner: -1 becomes -3. The height stays 1 until it is typed as well.
    EXPECT_EQ(made->points->at(2), (double2{-3, 1}));
    type(points, 1, 32, 2);
    EXPECT_EQ(SketchRectangleGenerator::rectangle(points)->points->at(2), (double2{-3, 2}));
    // Level with the first corner there is no side to keep.
    auto level = input({{0, 0}, {0, 1}});
    // The pointer has the same x as the first corner, so a typed width has no sign to take and no
    // rectangle can be made.
    type(level, 1, 31, 3);
    EXPECT_FALSE(SketchRectangleGenerator::rectangle(level));
    // A value typed for an earlier point does not reach the corner.
    auto earlier = input({{0, 0}, {-1, 1}});
    type(earlier, 0, 31, 3);
    EXPECT_EQ(SketchRectangleGenerator::rectangle(earlier)->points->at(2), (double2{-1, 1}));
}

TEST_F(GeneratorTest, ArcFromThreePointsOrTypedRadiusAndSweep) {
    SketchArcGenerator arc;
    // Two points without a typed radius leave the arc undetermined, and three points on one
    // straight line have no circle through them.
    EXPECT_FALSE(arc.makeGeometry(input({{0, 0}, {2, 0}})));
    EXPECT_FALSE(SketchArcGenerator::arc(input({{0, 0}, {2, 0}})));
    EXPECT_TRUE(arc.valueFields(input({{0, 0}, {2, 0}})).empty());
    EXPECT_FALSE(arc.drawPreview(input({{0, 0}, {2, 0}}), xy()));
    EXPECT_FALSE(arc.makeGeometry(input({{0, 0}, {1, 1}, {2, 2}})));

    // The first two points are the ends and the third lies on the arc, so these three give the
    // upper half of the unit circle.
    auto three = std::dynamic_pointer_cast<Arc2D>(arc.makeGeometry(input({{1, 0}, {-1, 0}, {0, 1}})));
    ASSERT_TRUE(three);
    expectNear(three->center, {0, 0});
    EXPECT_NEAR(three->radius, 1, 1e-12);

    // A typed radius pulls the far end of a too long chord in to the diameter.
    auto typed = input({{0, 0}, {5, 0}});
    // A radius of 1 reaches across 2 at most, but the chord is 5 long, so the second end moves
    // along the chord to (2, 0).
    type(typed, 1, 37, 1);
    auto pulled = SketchArcGenerator::arc(typed);
    ASSERT_TRUE(pulled);
    EXPECT_NEAR(pulled->radius, 1, 1e-12);
    // The made arc may run in either direction, so the pulled point is accepted as its start or as
    // its end.
    auto ends = std::vector<double2>{pulled->startPoint, pulled->endPoint};
    EXPECT_TRUE((simd::distance(ends[0], {2, 0}) < 1e-9) || (simd::distance(ends[1], {2, 0}) < 1e-9));

    // With a third point the candidate whose middle lies nearest wins.
    auto below = input({{0, 0}, {2, 0}, {1, -0.4}});
    // Chord 2 and radius 1.25 put the centre sqrt(1.25 * 1.25 - 1) = 0.75 from the chord. The
    // possible arcs have their middles 0.5 or 2 from it, on either side, and the pointer at y =
    // -0.4 is nearest to the one at -0.5.
    type(below, 1, 37, 1.25);
    auto chosen = SketchArcGenerator::arc(below);
    ASSERT_TRUE(chosen);
    EXPECT_NEAR(chosen->radius, 1.25, 1e-12);
    // The small arc below the chord: its middle is 0.5 under it.
    expectNear(*chosen->pointAt(0.5), {1, -0.5}, 1e-9);
}

TEST_F(GeneratorTest, ArcAngleLabelOnTheBisectorOrBeyondAHalfTurn) {
    SketchArcGenerator arc;
    // A quarter arc from (1,0) to (0,1): the label lies along the bisector.
    auto quarter = arc.valueField(input({{1, 0}, {0, 1}, {std::sqrt(0.5), std::sqrt(0.5)}}), 36);
    ASSERT_TRUE(quarter);
    EXPECT_NEAR(quarter->value, kPi / 2, 1e-12);
    // Distance of the angle label from the centre, for these arcs of radius 1.
    const double along = 0.3 + t();
    expectNear(quarter->position, {along * std::sqrt(0.5), along * std::sqrt(0.5)}, 1e-7);
    // Three quarters from (1,0) to (0,-1): the label lies on the opposite ray.
    auto large = arc.valueField(input({{1, 0}, {0, -1}, {-1, 0}}), 36);
    ASSERT_TRUE(large);
    EXPECT_NEAR(large->value, 3 * kPi / 2, 1e-12);
    // The bisector of the two end rays points down to the right, outside this arc. The opposite
    // ray, at 135 degrees, is the middle of the 270 degree sweep.
    expectNear(large->position, {-along * std::sqrt(0.5), along * std::sqrt(0.5)}, 1e-7);
    auto radius = arc.valueField(input({{1, 0}, {0, -1}, {-1, 0}}), 37);
    ASSERT_TRUE(radius);
    EXPECT_NEAR(radius->value, 1, 1e-12);
}

TEST_F(GeneratorTest, CircleDiameterFollowsThePointerAndOnlyTheLastTypedValue) {
    SketchCircleGenerator circle;
    // With a live point the diameter runs through the pointer, here vertically from (0,-3) to
    // (0,3). Without one the same points give a horizontal diameter.
    auto live = circle.drawPreview(input({{0, 0}, {0, 3}}, true), xy());
    ASSERT_TRUE(live);
    ASSERT_EQ(live->drawablePolylines->size(), 1u);
    auto const& liveLine = *live->drawablePolylines->front().vertices;
    EXPECT_NEAR(liveLine[0].y, -3, 1e-6);
    EXPECT_NEAR(liveLine[1].y, 3, 1e-6);
    EXPECT_NEAR(liveLine[0].x, 0, 1e-6);
    auto fixed = circle.drawPreview(input({{0, 0}, {0, 3}}), xy());
    auto const& fixedLine = *fixed->drawablePolylines->front().vertices;
    EXPECT_NEAR(fixedLine[0].x, -3, 1e-6);
    EXPECT_NEAR(fixedLine[1].x, 3, 1e-6);
    EXPECT_NEAR(circle.valueField(input({{0, 0}, {0, 3}}), 33)->value, 6, 1e-12);

    auto typed = input({{0, 0}, {1, 0}});
    // The field holds the diameter, so a typed 5 gives a radius of 2.5.
    type(typed, 1, 33, 5);
    auto made = std::dynamic_pointer_cast<Circle2D>(circle.makeGeometry(typed));
    ASSERT_TRUE(made);
    EXPECT_DOUBLE_EQ(made->radius, 2.5);
    auto earlier = input({{0, 0}, {1, 0}});
    // A value stored for the centre makes no circle at all, although the two points alone would
    // define one; the rectangle, in contrast, falls back to its points.
    type(earlier, 0, 33, 5);
    EXPECT_FALSE(circle.makeGeometry(earlier));
    EXPECT_FALSE(circle.makeGeometry(input({{1, 1}, {1, 1}})));
}

TEST_F(GeneratorTest, EllipseAxesFromPointsOrTypedLengths) {
    SketchEllipseGenerator ellipse;
    auto points = input({{0, 0}, {4, 0}, {1, 1}});
    EXPECT_EQ(SketchEllipseGenerator::axisEnd(points, 34), (double2{4, 0}));
    // The second axis is square to the first, so of the third point (1, 1) just the part across
    // the x axis counts, giving (0, 1).
    expectNear(*SketchEllipseGenerator::axisEnd(points, 35), {0, 1});
    auto made = std::dynamic_pointer_cast<Ellipse2D>(ellipse.makeGeometry(points));
    ASSERT_TRUE(made);
    EXPECT_NEAR(made->semiMajorAxis, 4, 1e-12);
    EXPECT_NEAR(made->semiMinorAxis, 1, 1e-12);
    // Typed axis values are half lengths, and this one acts although it is stored for point 0.
    type(points, 0, 35, 2);
    expectNear(*SketchEllipseGenerator::axisEnd(points, 35), {0, 2});

    // Degenerate axes make no ellipse, and an empty but present preview.
    for (auto degenerate : {input({{0, 0}, {0, 0}, {1, 1}}), input({{0, 0}, {4, 0}, {3, 0}})}) {
        EXPECT_FALSE(ellipse.makeGeometry(degenerate));
        auto preview = ellipse.drawPreview(degenerate, xy());
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->stats(), DrawableGeometryStats{});
    }
    // A drag draws a second axis half the first, to the left of it.
    auto drag = ellipse.pointsForDrag(nullptr, {0, 0}, {4, 0});
    ASSERT_EQ(drag.size(), 3u);
    expectNear(drag[2], {0, 2});
}

TEST_F(GeneratorTest, FreeFormCurvesCloseOnTheirFirstPointAndContinueCurves) {
    SketchNurbsGenerator through;
    SketchNurbsCtrlPntsGenerator control;
    // The curve is closed but has too few points. The interpolating generator shows nothing, while
    // the control point generator still draws its polygon, with one symbol for each point.
    auto threeClosed = input({{0, 0}, {1, 0}, {0, 0}});
    EXPECT_FALSE(through.hasEnoughPoints(threeClosed));
    EXPECT_FALSE(control.hasEnoughPoints(threeClosed));
    EXPECT_FALSE(through.drawPreview(threeClosed, xy()));
    auto polygon = control.drawPreview(threeClosed, xy());
    ASSERT_TRUE(polygon);
    EXPECT_EQ(polygon->drawablePolylines->size(), 1u);
    EXPECT_EQ(polygon->meshSymbolVertices->size(), 3u);
    auto fourClosed = input({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    EXPECT_TRUE(through.hasEnoughPoints(fourClosed));
    EXPECT_TRUE(control.hasEnoughPoints(fourClosed));

    auto two = input({{0, 0}, {1, 0}});
    // Two control points already make a curve, whose preview polyline is just those points;
    // neither generator adds a control drawing for them.
    EXPECT_TRUE(control.makeGeometry(two));
    EXPECT_EQ(*control.previewPolyline(two)->points, two.points);
    EXPECT_FALSE(through.drawPreview(two, xy()));
    EXPECT_FALSE(control.drawPreview(two, xy()));

    auto existing = Nurbs2D::makeByInterpolation(std::vector<double2>{{0, 0}, {1, 1}, {2, 0}});
    ASSERT_TRUE(existing);
    EXPECT_TRUE(through.touchesCurveEnd(existing, {0, 0}));
    EXPECT_FALSE(through.touchesCurveEnd(existing, {1, 1}));
    // Dragging from the curve's start reverses its points, so the new point always follows the end
    // that was grabbed. Dragging from the far end keeps their order.
    EXPECT_EQ(through.pointsForDrag(existing, {0, 0}, {5, 5}),
              (std::vector<double2>{{2, 0}, {1, 1}, {0, 0}, {5, 5}}));
    EXPECT_EQ(through.pointsForDrag(existing, {2, 0}, {5, 5}),
              (std::vector<double2>{{0, 0}, {1, 1}, {2, 0}, {5, 5}}));
    auto segment = std::make_shared<Segment2D>(double2{0, 0}, double2{1, 0});
    // A segment is not continued even when its end is touched: the drag starts a fresh curve from
    // the two drag points.
    EXPECT_FALSE(through.touchesCurveEnd(segment, {0, 0}));
    EXPECT_EQ(through.pointsForDrag(segment, {0, 0}, {5, 5}), (std::vector<double2>{{0, 0}, {5, 5}}));
}

TEST_F(GeneratorTest, LabelsFacingAwayAreFlippedAndAnchoredBelow) {
    SketchPolylineGenerator line;
    auto points = input({{0, 0}, {2, 0}});
    // The camera sits on the front side (+z) of the XY plane.
    float4x4 view = float4x4::identity();
    view[3] = {0, 0, -10, 1};
    engine().viewMatrix = view;
    auto front = line.valueLabelText(points, xy(), 29, false);
    ASSERT_TRUE(front);
    EXPECT_EQ(front->anchor, 0);
    // The second column is the label's up direction. Seen from the front it keeps the plane's y;
    // from behind it is negated so that the text does not stand on its head, and the anchor
    // changes with it.
    EXPECT_NEAR(front->transform[1].y, labelScale(), 1e-5);
    // From behind: the camera turned over about its x axis.
    view[1] = {0, -1, 0, 0};
    view[2] = {0, 0, -1, 0};
    view[3] = {0, 0, 10, 1};
    engine().viewMatrix = view;
    auto back = line.valueLabelText(points, xy(), 29, false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->anchor, 3);
    EXPECT_NEAR(back->transform[1].y, -labelScale(), 1e-5);
    EXPECT_EQ(back->size, 350.0f);

    // Angle labels run across their direction: a turn back by a quarter for angles >= 0.
    auto corner = input({{0, 0}, {1, 0}, {1, 1}});
    auto angleField = line.valueField(corner, 30);
    auto across = line.valueLabelText(corner, xy(), 30, true);
    ASSERT_TRUE(angleField && across);
    // For a field angle within a half turn either way, this keeps the text direction within a
    // quarter turn of +x: 135 degrees becomes 45, and -135 becomes -45.
    const double expected = angleField->angle >= 0 ? angleField->angle - kPi / 2 : angleField->angle + kPi / 2;
    EXPECT_NEAR(std::atan2(double(across->transform[0].y), double(across->transform[0].x)), expected, 1e-6);
    // A field that does not apply gives no label at all.
    EXPECT_FALSE(line.makeValueLabel(points, xy(), 30));
    EXPECT_FALSE(line.makeAngleLabel(points, xy(), 30));
    EXPECT_FALSE(line.valueLabelBounds(points, xy(), 30));
}

TEST_F(GeneratorTest, LengthLabelsReadUprightAndStandClearOfTheirLine) {
    // Real glyphs are needed, since the checks below measure the corners of the drawn quads.
    engine().font->loadFontDefinition(MORVEL_RESOURCE_DIR "/fontdefinition.json");
    SketchPolylineGenerator line;
    // Camera turns about its own axes: top down, upside down, a quarter turn, from behind.
    auto rotation = [](float2 x, float2 y, float z) {
        float4x4 m = float4x4::identity();
        m[0] = {x.x, y.x, 0, 0};
        m[1] = {x.y, y.y, 0, 0};
        m[2] = {0, 0, z, 0};
        return m;
    };
    const std::pair<char const*, float4x4> views[] = {
        {"top", rotation({1, 0}, {0, 1}, 1)},
        {"upside down", rotation({-1, 0}, {0, -1}, 1)},
        {"quarter turn", rotation({0, 1}, {-1, 0}, 1)},
        {"from behind", rotation({1, 0}, {0, -1}, -1)},
    };
    // The lines cover both directions along each axis and two slants, since the label must read
    // the same whichever end was drawn first.
    const std::pair<double2, double2> lines[] = {
        {{0, 0}, {0.02, 0}},      {{0.02, 0}, {0, 0}},         {{0, 0}, {0, 0.02}},
        {{0, 0.02}, {0, 0}},      {{0.01, 0.01}, {-0.01, -0.005}}, {{-0.01, 0.01}, {0.01, -0.01}},
    };
    for (auto const& [name, view] : views)
        for (auto const& [from, to] : lines) {
            SCOPED_TRACE(::testing::Message() << name << " (" << from.x << "," << from.y << ")->(" << to.x << ","
                                              << to.y << ")");
            engine().viewMatrix = view;
            auto points = input({from, to});
            auto field = line.valueField(points, sketch_field::Length);
            auto glyphs = line.makeValueLabel(points, xy(), sketch_field::Length);
            ASSERT_TRUE(field && glyphs);
            ASSERT_GE(glyphs->size(), 4u);
            const double2 along = simd::normalize(to - from);
            // Signed distance from the line, positive on its left. This holds because along has
            // length 1.
            auto side = [&](double2 p) { return along.x * (p.y - from.y) - along.y * (p.x - from.x); };
            // Multiplying by this sign makes distances on the label's side positive, so a glyph
            // corner that crosses the line shows up as a negative nearest.
            const double labelSide = side(field->position) > 0 ? 1 : -1;
            double nearest = INFINITY;
            for (std::size_t g = 0; g + 3 < glyphs->size(); g += 4) {
                // Corners: top-left, top-right, bottom-left, bottom-right.
                std::array<float2, 4> screen;
                for (std::size_t k = 0; k < 4; ++k) {
                    MeshTextVertex const& v = (*glyphs)[g + k];
                    // Clearance is measured in the sketch plane, but reading direction has to be
                    // judged after the view is applied, so both positions are needed.
                    const float4 inPlane = v.transformation * float4(v.position.x, v.position.y, 0, 1);
                    nearest = std::min(nearest, side({inPlane.x, inPlane.y}) * labelSide);
                    const float4 seen = view * inPlane;
                    screen[k] = {seen.x, seen.y};
                }
                const float2 reading = screen[1] - screen[0], up = screen[0] - screen[2];
                // Lines seen as vertical can have a tiny x of either sign from rounding. Within
                // this share of the glyph's width x counts as zero, and the text must then run
                // upwards.
                const float level = 1e-4f * simd::length(reading);
                EXPECT_TRUE(reading.x > level || (std::abs(reading.x) <= level && reading.y > 0))
                    << "reads left to right (or upwards)";
                // The cross product of reading and up is positive for an upright glyph and
                // negative for a mirrored one, whatever its rotation.
                EXPECT_GT(reading.x * up.y - reading.y * up.x, 0) << "upright, not mirrored";
            }
            // The dimension line lies 10 tolerances out, so even the nearest glyph corner has to
            // be beyond it.
            EXPECT_GT(nearest, 10 * t()) << "clear of the line and of its dimension line";
        }
}

TEST_F(GeneratorTest, DimensionLabelsStayClearOfTheBarsOverTheViewBesideTheirEdge) {
    engine().font->loadFontDefinition(MORVEL_RESOURCE_DIR "/fontdefinition.json");
    Engine& e = engine();
    // Copies taken before the setters below change the shared engine; they are put back at the end
    // of the test.
    const float2 oldPort = e.viewPort, oldNear = e.viewPortSafeOffset, oldFar = e.viewPortSafeFarOffset;
    const float4x4 oldProjection = e.projectionMatrix, oldView = e.viewMatrix, oldModel = e.modelMatrix;
    // A 400 x 300 point view looking down on the XY plane, a millimetre a point.
    float4x4 projection = float4x4::identity();
    // Half the width, 200 points, covers 0.2 and half the height, 150 points, covers 0.15, so one
    // point is 0.001 in the plane on both axes.
    projection[0].x = 5;
    projection[1].y = 1 / 0.15f;
    e.setViewPort({400, 300});
    e.setProjectionViewModelMatrix(projection, float4x4::identity(), float4x4::identity());
    // Takes a glyph corner through label, projection and viewport matrices to points on the
    // screen, with y counted from the top as the insets are.
    auto screen = [&](MeshTextVertex const& v) {
        const float4 c = e.projectionViewModelMatrix * (v.transformation * float4(v.position.x, v.position.y, 0, 1));
        const float4 p = e.viewPortMatrix * float4(c.x / c.w, c.y / c.w, c.z / c.w, 1);
        return double2{p.x, p.y};
    };
    struct Case {
        char const* name;
        float4 insets;  // left, top, right, bottom
        double2 a, b;   // the rectangle's corners
    };
    // Each rectangle puts a label at risk of a bar. In the first the lower edge is at 150 + 120 =
    // 270 points, already past 300 - 40 = 260 where the bottom bar starts, and its label would
    // normally sit lower still.
    const Case cases[] = {
        {"its bottom edge under the bottom bar", {0, 0, 0, 40}, {-0.05, -0.05}, {0.05, -0.12}},
        {"its right edge under the side bar", {0, 0, 100, 0}, {0.02, 0.04}, {0.09, -0.04}},
        {"its left edge under the side bar", {120, 0, 0, 0}, {-0.09, 0.04}, {-0.03, -0.04}},
        {"its top edge under the top bar", {0, 50, 0, 0}, {-0.05, 0.11}, {0.05, 0.02}},
    };
    SketchRectangleGenerator rectangle;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The insets must be set before the label is made, because its position depends on them.
        e.setViewPortSafeInsets(c.insets);
        auto points = input({c.a, c.b});
        for (int64_t id : {sketch_field::Width, sketch_field::Height}) {
            SCOPED_TRACE(id);
            auto glyphs = rectangle.makeValueLabel(points, xy(), id);
            auto field = rectangle.valueField(points, id);
            auto bounds = rectangle.valueLabelBounds(points, xy(), id);
            ASSERT_TRUE(glyphs && !glyphs->empty() && field && bounds);
            // Two boxes are collected from the same corners: one on the screen, to compare with
            // the bars, and one in the plane, to compare with the rectangle.
            double2 low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY}, planeLow = low, planeHigh = high;
            for (MeshTextVertex const& v : *glyphs) {
                const double2 p = screen(v);
                low = {std::min(low.x, p.x), std::min(low.y, p.y)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y)};
                const float4 q = v.transformation * float4(v.position.x, v.position.y, 0, 1);
                planeLow = {std::min(planeLow.x, double(q.x)), std::min(planeLow.y, double(q.y))};
                planeHigh = {std::max(planeHigh.x, double(q.x)), std::max(planeHigh.y, double(q.y))};
            }
            // One point of slack is allowed on each side of the area left free by the bars.
            EXPECT_GE(low.x, c.insets.x - 1);
            EXPECT_GE(low.y, c.insets.y - 1);
            EXPECT_LE(high.x, 400 - c.insets.z + 1);
            EXPECT_LE(high.y, 300 - c.insets.w + 1);
            // Beside its edge: the width's label over the width, the height's beside the height.
            const double2 middle = (planeLow + planeHigh) * 0.5;
            if (id == sketch_field::Width) {
                EXPECT_GT(middle.x, std::min(c.a.x, c.b.x));
                EXPECT_LT(middle.x, std::max(c.a.x, c.b.x));
            } else {
                EXPECT_GT(middle.y, std::min(c.a.y, c.b.y));
                EXPECT_LT(middle.y, std::max(c.a.y, c.b.y));
            }
            // It is hit where it is drawn.
            const double s = labelScale(), cs = std::cos(field->angle), sn = std::sin(field->angle);
            // The bounds are in the label's own units. Their middle is scaled here, then turned by
            // the field's angle and moved to its position, which has to land on the middle of the
            // drawn glyphs.
            const double2 box = (bounds->min + bounds->max) * (0.5 * s);
            const double2 hit = field->position + double2{cs * box.x - sn * box.y, sn * box.x + cs * box.y};
            expectNear(hit, middle, 2 * t());
        }
    }
    // The near offset holds the left and top insets and the far offset the right and bottom ones,
    // so the two together restore all four.
    e.setViewPortSafeInsets({oldNear.x, oldNear.y, oldFar.x, oldFar.y});
    e.setViewPort(oldPort);
    e.setProjectionViewModelMatrix(oldProjection, oldView, oldModel);
}
