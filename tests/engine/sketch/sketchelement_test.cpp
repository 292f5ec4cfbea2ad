// Sketch element: curve identities, the key-point cache through every change,
// replacement rules, the redraw, contour points and fills, hit tests and measurements.
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "tests/engine/sketch/sketchtesting.h"

#include <algorithm>
#include <cmath>

using namespace zp;
using namespace zp::test;

namespace {

// Drives a sketch element directly, without the interactive tool, and compares its curve list, key
// points, contours and drawable after each change. Tests usually start with newSketch and add,
// which stores a curve under a fresh id and returns the stored object; later calls address the
// curve by that id. Adding, hiding, transforming, updating and removing must leave the key-point
// cache matching the curves, so many tests count its entries. Contours are filled in by hand where
// a test needs them. Drawing and hit tests also read shared engine state, such as the
// configuration and the projection matrix.
class SketchElementTest : public SketchFixture {};

// Matrices are stored by column, so the offset goes into the fourth one. z stays 0 to keep the
// curve in the sketch plane.
double4x4 translation(double x, double y) {
    double4x4 m = double4x4::identity();
    m[3] = {x, y, 0, 1};
    return m;
}

// Counts cache entries, not distinct positions, so a curve cached twice shows up as a doubled
// count.
std::size_t keyPointCount(SketchElement const& sketch, ZephanId const& id) {
    return std::count_if(sketch.keyPoints.begin(), sketch.keyPoints.end(),
                         [&](SketchKeyPoint const& entry) { return entry.geometryId == id; });
}

}  // namespace

TEST_F(SketchElementTest, IdsCountFromOneAndAreNeverReused) {
    auto sketch = newSketch();
    const uint32_t element = sketch->zephanId.elementId;
    EXPECT_EQ(sketch->zephanId, ZephanId(ZephanId::Type::Sketch, element, 0));
    auto first = add<Segment2D>(*sketch, double2{0, 0}, double2{1, 0});
    auto second = add<Circle2D>(*sketch, double2{0, 0}, 1.0);
    EXPECT_EQ(first->zephanId, ZephanId(ZephanId::Type::SketchGeometry, element, 1));
    EXPECT_EQ(second->zephanId, ZephanId(ZephanId::Type::SketchGeometry, element, 2));

    EXPECT_TRUE(sketch->removeGeometry(second->zephanId));
    EXPECT_FALSE(sketch->removeGeometry(second->zephanId));
    auto third = add<Segment2D>(*sketch, double2{0, 0}, double2{0, 1});
    // Id 2 was freed by the removal, yet the counter moves on to 3, so an old reference to 2
    // cannot land on a new curve.
    EXPECT_EQ(third->zephanId.topologyId, 3u);

    // A complete id, even one naming another sketch, is kept; a partial one is completed.
    auto foreign = std::make_shared<Segment2D>(double2{0, 0}, double2{1, 1});
    foreign->zephanId = {ZephanId::Type::SketchGeometry, element + 100, 7};
    auto partial = std::make_shared<Segment2D>(double2{0, 0}, double2{1, 1});
    partial->zephanId = {ZephanId::Type::SketchGeometry, 0, 9};
    auto ids = sketch->assignIds({foreign, partial});
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], foreign);
    EXPECT_EQ(foreign->zephanId, ZephanId(ZephanId::Type::SketchGeometry, element + 100, 7));
    // The 9 is discarded because the element id is 0, and the counter's next number, 4, is used
    // instead. The foreign curve took no number, which is why the counter then stands at 5.
    EXPECT_EQ(partial->zephanId, ZephanId(ZephanId::Type::SketchGeometry, element, 4));
    EXPECT_EQ(sketch->nextTopologyId, 5u);
}

TEST_F(SketchElementTest, LookUpComparesTheSketchAndTheCurve) {
    auto sketch = newSketch();
    auto curve = add<Segment2D>(*sketch, double2{0, 0}, double2{1, 0});
    const uint32_t element = sketch->zephanId.elementId;
    EXPECT_EQ(sketch->geometryWithId(curve->zephanId), curve);
    // Topology id 1 exists here, but under another element id it names another sketch's curve and
    // must not match.
    EXPECT_EQ(sketch->geometryWithId({ZephanId::Type::SketchGeometry, element + 1, 1}), nullptr);
    EXPECT_EQ(sketch->geometryWithId({ZephanId::Type::SketchGeometry, element, 2}), nullptr);

    // Topology id 0 is refused; the same curve twice is listed twice.
    sketch->addGeometry(std::make_shared<Segment2D>(double2{0, 0}, double2{2, 0}));
    sketch->addGeometry(curve);
    EXPECT_EQ(sketch->geometries.size(), 2u);
    // Two listings of a segment with three key points each give six entries. The curve refused for
    // its topology id adds none.
    EXPECT_EQ(keyPointCount(*sketch, curve->zephanId), 6u);
    // One removal by id takes out both listings and their cached points; stopping at the first
    // match would leave a listed curve behind.
    EXPECT_TRUE(sketch->removeGeometry(curve->zephanId));
    EXPECT_TRUE(sketch->geometries.empty());
    EXPECT_TRUE(sketch->keyPoints.empty());
}

TEST_F(SketchElementTest, HidingAndShowingKeepTheKeyPointCacheInStep) {
    auto sketch = newSketch();
    auto segment = add<Segment2D>(*sketch, double2{0, 0}, double2{1, 0});
    auto circle = add<Circle2D>(*sketch, double2{5, 5}, 1.0);
    const std::size_t segmentPoints = keyPointCount(*sketch, segment->zephanId);
    // Both ends and the midpoint.
    ASSERT_EQ(segmentPoints, 3u);

    sketch->hideGeometry(segment->zephanId);
    // Hiding twice must be harmless: the id is recorded once, so with the circle the list later
    // holds two ids, not three.
    sketch->hideGeometry(segment->zephanId);
    EXPECT_EQ(keyPointCount(*sketch, segment->zephanId), 0u);
    // A transform re-caches even a hidden curve.
    EXPECT_TRUE(sketch->transformGeometry(circle->zephanId, translation(1, 0)));
    sketch->hideGeometry(circle->zephanId);
    EXPECT_TRUE(sketch->removeGeometry(circle->zephanId));
    // Removing a curve leaves its id in the hidden list. Showing therefore has to cope with ids
    // that no longer resolve to a curve.
    EXPECT_EQ(sketch->hiddenGeometryIds.size(), 2u);

    sketch->showHiddenGeometries();
    EXPECT_TRUE(sketch->hiddenGeometryIds.empty());
    EXPECT_EQ(keyPointCount(*sketch, segment->zephanId), segmentPoints);  // once, however often hidden
    EXPECT_EQ(keyPointCount(*sketch, circle->zephanId), 0u);              // removed meanwhile
}

TEST_F(SketchElementTest, TransformMovesTheCurveAndItsKeyPoints) {
    auto sketch = newSketch();
    auto circle = add<Circle2D>(*sketch, double2{0, 0}, 1.0);
    EXPECT_TRUE(sketch->transformGeometry(circle->zephanId, translation(2, 3)));
    EXPECT_NEAR(circle->center.x, 2, 1e-12);
    // The cached centre is replaced, not joined by a second one. Without that, the old centre at
    // the origin would remain beside the new one.
    ASSERT_EQ(keyPointCount(*sketch, circle->zephanId), 1u);
    EXPECT_NEAR(sketch->keyPoints[0].keyPoint.point.y, 3, 1e-12);
    // An id that matches no curve is reported by the return value.
    EXPECT_FALSE(sketch->transformGeometry({ZephanId::Type::SketchGeometry, sketch->zephanId.elementId, 42},
                                           double4x4::identity()));
}

TEST_F(SketchElementTest, UpdateCopiesTheSameClassAndSwapsCirclesAndArcsOnly) {
    auto sketch = newSketch();
    auto segment = add<Segment2D>(*sketch, double2{0, 0}, double2{1, 0});
    auto circle = add<Circle2D>(*sketch, double2{0, 0}, 1.0);

    auto longer = std::make_shared<Segment2D>(double2{0, 0}, double2{4, 0});
    longer->zephanId = segment->zephanId;
    // Both objects are segments, so the new values are copied into the stored one. Pointers held
    // elsewhere, like the local one here, stay valid and see the new end point at x 4.
    EXPECT_TRUE(sketch->updateGeometry(longer));
    EXPECT_EQ(sketch->geometries[0], segment);  // the stored object keeps its place
    EXPECT_EQ(segment->endPoint.x, 4);
    EXPECT_EQ(keyPointCount(*sketch, segment->zephanId), 3u);

    auto arc = std::make_shared<Arc2D>(double2{0, 0}, 1.0, double2{1, 0}, double2{0, 1});
    arc->zephanId = circle->zephanId;
    EXPECT_TRUE(sketch->updateGeometry(arc));
    // Between a circle and an arc nothing can be copied across classes, so the stored pointer is
    // swapped at the same index. Holders of the old circle no longer refer to the sketch's curve.
    EXPECT_EQ(sketch->geometries[1], arc);
    // The circle had one key point; its entry must go before the arc's three are added, or the
    // count would be four.
    EXPECT_EQ(keyPointCount(*sketch, arc->zephanId), 3u);  // centre and both ends

    auto segmentForArc = std::make_shared<Segment2D>(double2{0, 0}, double2{1, 1});
    segmentForArc->zephanId = arc->zephanId;
    // A matching id is not enough: a segment may not take an arc's place, and the refusal leaves
    // the stored arc untouched.
    EXPECT_FALSE(sketch->updateGeometry(segmentForArc));
    EXPECT_EQ(sketch->geometries[1], arc);

    auto unknown = std::make_shared<Segment2D>(double2{0, 0}, double2{1, 1});
    unknown->zephanId = {ZephanId::Type::SketchGeometry, sketch->zephanId.elementId, 99};
    EXPECT_FALSE(sketch->updateGeometry(unknown));
    EXPECT_FALSE(sketch->replaceGeometry(unknown));
    // This curve was given no id at all, and it is refused like the unknown one above.
    EXPECT_FALSE(sketch->replaceGeometry(std::make_shared<Segment2D>(double2{0, 0}, double2{1, 1})));
}

TEST_F(SketchElementTest, RedrawDrawsEachCurveStyledAndSkipsHiddenOnesOnlyWhileEditing) {
    auto sketch = newSketch();
    auto segment = add<Segment2D>(*sketch, double2{0, 0}, double2{1, 0});
    auto guide = add<Circle2D>(*sketch, double2{0, 0}, 1.0);
    guide->isConstruction = true;
    // Hidden before either redraw, so the only thing that differs between the two results below is
    // the editing flag.
    sketch->hideGeometry(segment->zephanId);

    sketch->generateVertexBuffers(false);
    auto const& lines = *sketch->drawable->geometry->drawablePolylines;
    ASSERT_EQ(lines.size(), 2u);  // hidden curves are drawn outside editing
    EXPECT_EQ(lines[0].zephanId, segment->zephanId);
    EXPECT_EQ(lines[0].color, engine().configuration.sketchColor);
    EXPECT_EQ(lines[0].style, DrawablePolyline::Ordinary);
    EXPECT_EQ(lines[0].lineWidth, 2.0f);
    EXPECT_EQ(lines[1].color, engine().configuration.sketchConstructionLineColor);
    EXPECT_EQ(lines[1].style, DrawablePolyline::Construction);
    // A circle is drawn as a polyline of many short pieces. The bound checks that it looks round
    // without fixing the exact subdivision.
    EXPECT_GT(lines[1].vertexCount(), 20u);

    sketch->isEditing = true;
    sketch->generateVertexBuffers(false);
    ASSERT_EQ(sketch->drawable->geometry->drawablePolylines->size(), 1u);
    EXPECT_EQ((*sketch->drawable->geometry->drawablePolylines)[0].zephanId, guide->zephanId);
}

TEST_F(SketchElementTest, ControlPolygonOfAControlPointCurveOnlyWhileEditing) {
    auto sketch = newSketch();
    // The same four points feed both constructors, so any difference in drawing comes from how the
    // curve was defined, not from its data.
    const std::vector<double2> points{{0, 0}, {1, 1}, {2, -1}, {3, 0}};
    auto byControlPoints = Nurbs2D::makeByControlPoints(points);
    auto throughPoints = Nurbs2D::makeByInterpolation(points);
    ASSERT_TRUE(byControlPoints && throughPoints);
    sketch->addGeometry(sketch->assignId(byControlPoints));
    sketch->addGeometry(sketch->assignId(throughPoints));

    sketch->generateVertexBuffers(false);
    EXPECT_EQ(sketch->drawable->geometry->drawablePolylines->size(), 2u);

    sketch->isEditing = true;
    sketch->generateVertexBuffers(false);
    auto const& lines = *sketch->drawable->geometry->drawablePolylines;
    // Two curves plus one polygon. The interpolated curve gets none, although it is a Nurbs2D as
    // well.
    ASSERT_EQ(lines.size(), 3u);
    DrawablePolyline const& polygon = lines[1];
    // The polygon has a fixed id of its own rather than that of the curve it belongs to, so
    // matching on the curve's id does not find it.
    EXPECT_EQ(polygon.zephanId, ZephanId(uint8_t(255), 65535, 65535));
    EXPECT_EQ(polygon.color, engine().configuration.sketchTextColor);
    EXPECT_EQ(polygon.lineWidth, 1.0f);
    EXPECT_EQ(polygon.style, DrawablePolyline::Construction);
    ASSERT_EQ(polygon.vertexCount(), 4u);
    // The third control point, (2, -1), lifted onto the sketch plane at z 0. The vertices are the
    // control points themselves, not samples of the curve.
    EXPECT_EQ((*polygon.vertices)[2], (float3{2, -1, 0}));
    // The polygon comes directly after its own curve, which pushes the second curve to index 2.
    EXPECT_EQ(lines[2].zephanId, throughPoints->zephanId);
}

TEST_F(SketchElementTest, EmptySketchDrawsNothingAndEmptiesItsFormerContours) {
    auto sketch = newSketch();
    // Stale results are planted by hand: a contour with a curve and a triangle, and a contour
    // point, in a sketch that has no curves to justify them.
    Contour old;
    old.id = {ZephanId::Type::Contour, sketch->zephanId.elementId, 1};
    old.addCurve(std::make_shared<Segment2D>(double2{0, 0}, double2{1, 0}));
    old.addTriangle({{0, 0}, {1, 0}, {0, 1}});
    sketch->contours.push_back(old);
    sketch->contourPoints.push_back({3, 3});

    sketch->generateVertexBuffers(false);
    EXPECT_EQ(sketch->drawable->geometry->stats(), DrawableGeometryStats{});
    // The contour entry itself stays in the list; its curves and triangles are what gets cleared.
    // Code that walks the contours must accept such empty entries.
    ASSERT_EQ(sketch->contours.size(), 1u);
    EXPECT_TRUE(sketch->contours[0].curves.empty());
    EXPECT_TRUE(sketch->contours[0].triangles.empty());
    EXPECT_TRUE(sketch->contourPoints.empty());
}

TEST_F(SketchElementTest, CrossingPiecesGiveOneContourPointAndNoKeyPointTwice) {
    // Off-centre segments, so the crossing is no midpoint key point either; the pieces
    // are those the kernel hands back, cut at the crossing.
    auto offCentre = newSketch();
    add<Segment2D>(*offCentre, double2{-1, 0}, double2{3, 0});
    add<Segment2D>(*offCentre, double2{0, -1}, double2{0, 3});
    Contour cut;
    cut.addCurve(std::make_shared<Segment2D>(double2{-1, 0}, double2{0, 0}));
    cut.addCurve(std::make_shared<Segment2D>(double2{0, 0}, double2{3, 0}));
    // The first piece ends 1e-10 away from the crossing, so an exact comparison of points would
    // report two crossings.
    cut.addLoop({std::make_shared<Segment2D>(double2{0, -1}, double2{0, 1e-10}),
                 std::make_shared<Segment2D>(double2{0, 0}, double2{0, 3})});
    offCentre->contours = {cut};
    offCentre->updateContourPoints();
    // Four piece ends meet at the crossing and merge into one point. The outer ends, such as (-1,
    // 0) and (3, 0), are already key points of the segments and are left out.
    ASSERT_EQ(offCentre->contourPoints.size(), 1u);
    // Exact equality is intended: the point kept is (0, 0), not the neighbour at 1e-10 or an
    // average of the two.
    EXPECT_EQ(offCentre->contourPoints[0], (double2{0, 0}));
}

TEST_F(SketchElementTest, FillsPlaceContourTrianglesOnTheWorkplane) {
    auto sketch = makeSketchElement(
        std::make_shared<Workplane>(Workplane::fromOriginAndNormal({0, 0, 2}, {0, 0, 1})));
    Contour region;
    region.id = {ZephanId::Type::Contour, sketch->zephanId.elementId, 1};
    region.addTriangle({{0, 0}, {1, 0}, {0, 1}});
    region.addTriangle({{1, 0}, {1, 1}, {0, 1}});
    sketch->contours = {region};
    DrawableGeometry into;
    into.append(MeshContourTriangle{});  // stale fills are dropped
    sketch->fillContours(into);
    // Two, not three: unlike a plane's fillDrawable, this call clears the triangles already in the
    // target.
    ASSERT_EQ(into.meshContourTriangles->size(), 2u);
    MeshContourTriangle const& t = (*into.meshContourTriangles)[0];
    EXPECT_EQ(t.zephanId, region.id);
    EXPECT_EQ(t.color, engine().configuration.contourColor);
    // The triangle is stored in 2D; its height of 2 comes from the work plane's origin.
    EXPECT_FLOAT_EQ(t.p0.z, 2.0f);
    // Only the distance between two corners is compared, because the plane was built from a normal
    // alone and the test does not rely on where its x axis points. (0, 0) to (1, 0) has length 1
    // either way.
    const double2 corner = {double(t.p1.x) - t.p0.x, double(t.p1.y) - t.p0.y};
    EXPECT_NEAR(simd::length(corner), 1.0, 1e-6);
}

TEST_F(SketchElementTest, ContoursWithIdCopiesOneContourSharingItsCurves) {
    auto sketch = newSketch();
    Contour a, b;
    a.id = {ZephanId::Type::Contour, sketch->zephanId.elementId, 1};
    b.id = {ZephanId::Type::Contour, sketch->zephanId.elementId, 2};
    b.addCurve(std::make_shared<Circle2D>(double2{0, 0}, 1.0));
    sketch->contours = {a, b};
    auto found = sketch->contoursWithId(b.id);
    ASSERT_EQ(found->size(), 1u);
    // The contour is copied but its curves are shared pointers, so changing a curve through the
    // result changes the sketch's own.
    EXPECT_EQ((*found)[0].curves[0], sketch->contours[1].curves[0]);
    // An unknown id gives an empty list, not a null pointer, so the result can be read without a
    // check.
    EXPECT_TRUE(sketch->contoursWithId({ZephanId::Type::Contour, sketch->zephanId.elementId, 3})->empty());
}

TEST_F(SketchElementTest, HitTestMeasuresToPiecesTheirEndsAndShortPiecesMidpoints) {
    const Workplane plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const double3 origin{0, 0, 10};
    auto segment = std::make_shared<Segment2D>(double2{0, 0}, double2{1, 0});
    EXPECT_TRUE(SketchElement::isCurveHit(segment, plane, origin, {0.5, 0.05}, 0.1));
    EXPECT_FALSE(SketchElement::isCurveHit(segment, plane, origin, {0.5, 0.2}, 0.1));
    // The distance to the end is the root of 0.06² + 0.06², about 0.085, which is inside 0.1.
    EXPECT_TRUE(SketchElement::isCurveHit(segment, plane, origin, {1.06, 0.06}, 0.1));   // beyond the end
    EXPECT_FALSE(SketchElement::isCurveHit(segment, plane, origin, {1.08, 0.08}, 0.1));  // 0.113 from the end
    // A segment only 1e-9 long has hardly any direction to project onto, yet a click 0.05 away
    // must still hit it within 0.06.
    auto dot = std::make_shared<Segment2D>(double2{2, 2}, double2{2, 2 + 1e-9});
    EXPECT_TRUE(SketchElement::isCurveHit(dot, plane, origin, {2.05, 2}, 0.06));

    // The tolerance scales with the depth w of the pointer's point against the ray origin's.
    float4x4 depth = float4x4::identity();
    depth[2].w = 1;  // w = z + 1: origin at z 10 gives 11, the plane point 1
    engine().projectionViewModelMatrix = depth;
    // The tolerance shrinks to 0.1 × 1/11, about 0.009, which is less than the distance of 0.05.
    // Below, 1.1 × 1/11 gives 0.1 and hits.
    EXPECT_FALSE(SketchElement::isCurveHit(segment, plane, origin, {0.5, 0.05}, 0.1));
    EXPECT_TRUE(SketchElement::isCurveHit(segment, plane, origin, {0.5, 0.05}, 1.1));
}

TEST_F(SketchElementTest, ContourCurveAtMatchesElementAndTopologyAndTheHit) {
    auto sketch = newSketch();
    auto piece = std::make_shared<Segment2D>(double2{0, 0}, double2{1, 0});
    piece->zephanId = {ZephanId::Type::SketchCurveOnSheetEdge, sketch->zephanId.elementId, 4};
    Contour region;
    region.addLoop({piece});
    sketch->contours = {region};
    const ZephanId asked{ZephanId::Type::SketchGeometry, sketch->zephanId.elementId, 4};
    // The piece's id type differs from the one asked for. Element and topology id decide, so a cut
    // piece is found through the id of its sketch curve.
    EXPECT_EQ(sketch->contourCurveAt(asked, {0, 0, 5}, {0.5, 0.01}, 0.05), piece);
    EXPECT_EQ(sketch->contourCurveAt(asked, {0, 0, 5}, {0.5, 0.5}, 0.05), nullptr);
    // The pointer lies right on the piece, so it is topology id 5 against 4 that rules it out.
    EXPECT_EQ(sketch->contourCurveAt({1, sketch->zephanId.elementId, 5}, {0, 0, 5}, {0.5, 0}, 0.05), nullptr);
}

TEST_F(SketchElementTest, OneCurveMeasuresByItsClass) {
    auto sketch = newSketch();
    auto circle = add<Circle2D>(*sketch, double2{0, 0}, 0.005);
    auto arc = add<Arc2D>(*sketch, double2{0, 0}, 0.002, double2{0.002, 0}, double2{0, 0.002});
    // A 3-4-5 triangle: legs of 0.003 and 0.004 give 0.005 metres, shown as 5 mm.
    auto segment = add<Segment2D>(*sketch, double2{0, 0}, double2{0.003, 0.004});
    auto polyline = add<Polyline2D>(*sketch, std::vector<double2>{{0, 0}, {1, 0}, {1, 1}});
    auto ellipse = add<Ellipse2D>(*sketch, double2{0, 0}, 2.0, 1.0, 0.0);
    auto nurbs = Nurbs2D::makeByInterpolation(std::vector<double2>{{0, 0}, {1, 1}, {2, 0}});
    sketch->addGeometry(sketch->assignId(nurbs));

    EXPECT_EQ(sketch->measureCurve(circle->zephanId), (GeometryInfo{"Circle : diameter 10 mm", std::nullopt, "10 mm"}));
    EXPECT_EQ(sketch->measureCurve(arc->zephanId)->info, "Arc : radius 2 mm");
    EXPECT_EQ(sketch->measureCurve(segment->zephanId)->textToCopy, "5 mm");
    // Polylines, ellipses and NURBS curves give no measurement, the same empty result as an
    // unknown id, so callers cannot tell the two apart.
    EXPECT_FALSE(sketch->measureCurve(polyline->zephanId));
    EXPECT_FALSE(sketch->measureCurve(ellipse->zephanId));
    EXPECT_FALSE(sketch->measureCurve(nurbs->zephanId));
    EXPECT_FALSE(sketch->measureCurve({ZephanId::Type::SketchGeometry, sketch->zephanId.elementId, 77}));
}

TEST_F(SketchElementTest, TwoSegmentsMeasureAnAngleOrTheirParallelDistance) {
    auto sketch = newSketch();
    auto base = add<Segment2D>(*sketch, double2{0, 0}, double2{0.01, 0});
    auto upright = add<Segment2D>(*sketch, double2{0, 0}, double2{0, 0.01});
    // Runs against the direction of the base. It must still count as parallel and give a distance
    // of 3 mm rather than an angle of 180 degrees.
    auto opposite = add<Segment2D>(*sketch, double2{0.01, 0.003}, double2{0, 0.003});
    auto collinear = add<Segment2D>(*sketch, double2{0.02, 0}, double2{0.03, 0});
    auto point = add<Segment2D>(*sketch, double2{0.02, 0}, double2{0.02, 0});
    auto circle = add<Circle2D>(*sketch, double2{0, 0}, 1.0);

    EXPECT_EQ(sketch->measureCurves(base->zephanId, upright->zephanId)->info, "Segments angle 90 deg");
    EXPECT_EQ(sketch->measureCurves(base->zephanId, opposite->zephanId),
              (GeometryInfo{"Parallel segments : distance 3 mm", std::nullopt, "3 mm"}));
    // The distance is taken between the carrier lines: the 10 mm gap between the two segments
    // along their common line does not count.
    EXPECT_EQ(sketch->measureCurves(base->zephanId, collinear->zephanId)->textToCopy, "0 mm");
    // Start and end coincide, so there is no direction from which to take an angle, and no result
    // is returned.
    EXPECT_FALSE(sketch->measureCurves(base->zephanId, point->zephanId));
    EXPECT_FALSE(sketch->measureCurves(base->zephanId, circle->zephanId));
}

TEST_F(SketchElementTest, EditingShowsTheSketchPlane) {
    auto sketch = makeSketchElement(std::make_shared<Workplane>(Workplane::fromOriginAndNormal({0, 0, 1}, {0, 0, 1})));
    // Creating the sketch may already have reported a plane, so the test compares against this
    // count instead of expecting exactly one call.
    const std::size_t before = bridge->callsStartingWith("setWorkplane").size();
    sketch->setEditing(true);
    EXPECT_TRUE(sketch->isEditing);
    EXPECT_EQ(bridge->callsStartingWith("setWorkplane").size(), before + 1);
    EXPECT_EQ(engine().visibleWorkplane.origin.z, 1.0);
    sketch->setEditing(false);
    // Leaving the editing mode sends no further plane to the bridge.
    EXPECT_EQ(bridge->callsStartingWith("setWorkplane").size(), before + 1);
}
