// Sketch regions from the kernel: discs, rings, construction curves, the sheet's
// border, crossings, bad input, and a partition left exactly as it was.
#include "engine/parasolid/parasolidcontour.h"
#include "engine/sketch/sketchelement.h"
#include "kernel/pk.h"
#include "tests/engine/sketch/sketchtesting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace zp;
using namespace zp::test;

namespace {

constexpr double pi = std::numbers::pi;

// Each test starts with an empty sketch and reaches the regions in one of two ways: regions() runs
// a builder directly on the curves, while the redraw tests go through the sketch and read the
// contours it stores. Fill areas are compared with the exact area of the shape, which shows both
// missing and doubled triangles.
class ParasolidContourTest : public SketchFixture {
protected:
    void SetUp() override {
        SketchFixture::SetUp();
        sketch = newSketch();
    }

    // Builds from the curves as they are at the time of the call and leaves the sketch's own
    // contours alone. A wrong return value is recorded but does not stop the test, and absent
    // contours become an empty list.
    std::vector<Contour> regions(bool expected = true) {
        ParasolidContour builder(sketch->workplane, sketch->zephanId.elementId);
        EXPECT_EQ(builder.computeContours(sketch->geometries), expected);
        return builder.contours ? *builder.contours : std::vector<Contour>{};
    }

    // Half the cross product of two edges, summed over the triangles. The absolute value makes
    // winding irrelevant, and overlapping triangles count twice, so a doubled fill shows up as too
    // large an area.
    static double area(Contour const& contour) {
        double sum = 0;
        for (auto const& t : contour.triangles)
            sum += 0.5 * std::abs(double(t.p1.x - t.p0.x) * double(t.p2.y - t.p0.y) -
                                  double(t.p2.x - t.p0.x) * double(t.p1.y - t.p0.y));
        return sum;
    }

    // The kernel allocates the tag array, so it is copied before being freed. Comparing two of
    // these lists also compares the order of the tags.
    static std::vector<int> bodies() {
        int n = 0;
        int* tags = nullptr;
        EXPECT_EQ(PK_PARTITION_ask_bodies(Engine::shared().parasolid.partition, &n, &tags), 0);
        std::vector<int> list(tags, tags + n);
        PK_MEMORY_free(tags);
        return list;
    }

    // Adds bottom, right, top and left in that order, each starting exactly where the previous one
    // ends. The redraw test relies on geometries[0] being the bottom side.
    void rectangle(double x0, double y0, double x1, double y1) {
        add<Segment2D>(*sketch, double2{x0, y0}, double2{x1, y0});
        add<Segment2D>(*sketch, double2{x1, y0}, double2{x1, y1});
        add<Segment2D>(*sketch, double2{x1, y1}, double2{x0, y1});
        add<Segment2D>(*sketch, double2{x0, y1}, double2{x0, y0});
    }

    std::shared_ptr<SketchElement> sketch;
};

TEST_F(ParasolidContourTest, CircleGivesOneDiscCarryingItsIdentity) {
    auto circle = add<Circle2D>(*sketch, double2{0.1, 0.2}, 0.05);
    auto found = regions();
    ASSERT_EQ(found.size(), 1u);
    Contour const& disc = found[0];
    EXPECT_EQ(disc.id, ZephanId(ZephanId::Type::Contour, sketch->zephanId.elementId, 1));
    // The triangles only approximate the round edge, hence a tolerance of one percent;
    // straight-sided regions are held to 1e-9 instead.
    EXPECT_NEAR(area(disc), pi * 0.05 * 0.05, 0.01 * pi * 0.05 * 0.05);
    ASSERT_EQ(disc.curves.size(), 1u);
    // The region's curve has its own id type but keeps the topology id of the sketch curve, which
    // is how it is traced back to its source.
    EXPECT_EQ(disc.curves[0]->zephanId,
              ZephanId(ZephanId::Type::SketchCurveOnSheetEdge, sketch->zephanId.elementId, circle->zephanId.topologyId));
    EXPECT_TRUE(disc.loops.empty());
}

TEST_F(ParasolidContourTest, RectangleAroundACircleGivesRingAndDisc) {
    rectangle(0, 0, 0.2, 0.1);
    auto circle = add<Circle2D>(*sketch, double2{0.1, 0.05}, 0.02);
    auto found = regions();
    ASSERT_EQ(found.size(), 2u);
    // Looked up by its single hole, so the test does not depend on which region comes first.
    auto ring = std::find_if(found.begin(), found.end(), [](Contour const& c) { return c.loops.size() == 1; });
    ASSERT_NE(ring, found.end());
    EXPECT_EQ(ring->curves.size(), 4u);
    ASSERT_EQ(ring->loops[0].size(), 1u);
    EXPECT_EQ(ring->loops[0][0]->zephanId.topologyId, circle->zephanId.topologyId);
    EXPECT_NEAR(area(*ring), 0.02 - pi * 0.0004, 0.01 * 0.02);
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i].id.topologyId, i + 1);
}

TEST_F(ParasolidContourTest, EveryRegionFillsItsOwnCell) {
    // A strip cut into cells of different widths, a disc in the last one: the fills of
    // all regions come from one kernel call and must still land in their own region.
    rectangle(0, 0, 0.3, 0.1);
    // The cells are 0.05, 0.07, 0.08 and 0.1 wide, so their areas differ and a fill that landed in
    // the wrong cell cannot pass. Three plain cells, the ring and the disc make five regions.
    const double cuts[] = {0.05, 0.12, 0.2};
    for (double x : cuts) add<Segment2D>(*sketch, double2{x, 0}, double2{x, 0.1});
    add<Circle2D>(*sketch, double2{0.25, 0.05}, 0.02);
    auto found = regions();
    ASSERT_EQ(found.size(), 5u);
    const double disc = pi * 0.02 * 0.02;
    int cells = 0, rings = 0, discs = 0;
    for (Contour const& region : found) {
        ASSERT_FALSE(region.curves.empty());
        double2 low{1e9, 1e9}, high{-1e9, -1e9};
        for (auto const& curve : region.curves)
            for (double t = 0; t <= 1; t += 0.125) {
                // 0.125 is exact in binary, so t reaches 1 and both ends of each curve are
                // sampled.
                const double2 p = *curve->pointAt(t);
                low = {std::min(low.x, p.x), std::min(low.y, p.y)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y)};
            }
        for (auto const& t : region.triangles)
            for (float2 v : {t.p0, t.p1, t.p2}) {
                // The triangle corners are single precision, so they may miss the double-precision
                // bounds slightly.
                EXPECT_GE(v.x, low.x - 1e-6);
                EXPECT_LE(v.x, high.x + 1e-6);
                EXPECT_GE(v.y, low.y - 1e-6);
                EXPECT_LE(v.y, high.y + 1e-6);
            }
        const double box = (high.x - low.x) * (high.y - low.y);
        // One hole means the ring and one boundary curve the disc; the rest are plain cells, whose
        // area equals their bounding box, such as 0.05 * 0.1 = 0.005.
        if (region.loops.size() == 1) {
            ++rings;
            // The last cell is 0.1 by 0.1. Only its round edge is approximate, so the tolerance is
            // a share of the disc and not of the cell.
            EXPECT_NEAR(area(region), 0.01 - disc, 0.01 * disc);
        } else if (region.curves.size() == 1) {
            ++discs;
            EXPECT_NEAR(area(region), disc, 0.01 * disc);
        } else {
            ++cells;
            EXPECT_NEAR(area(region), box, 1e-9);
        }
    }
    EXPECT_EQ(cells, 3);
    EXPECT_EQ(rings, 1);
    EXPECT_EQ(discs, 1);
}

TEST_F(ParasolidContourTest, ConstructionCurvesNeverSplitRegions) {
    rectangle(0, 0, 0.2, 0.1);
    // Runs right across the rectangle at half height. As an ordinary curve it would cut it into
    // two regions of 0.01 each.
    auto guide = add<Segment2D>(*sketch, double2{-1, 0.05}, double2{1, 0.05});
    guide->isConstruction = true;
    auto found = regions();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(area(found[0]), 0.02, 1e-9);
}

TEST_F(ParasolidContourTest, CurvesBeyondTheSheetAreCutAtItsBorder) {
    add<Circle2D>(*sketch, double2{10, 0}, 1.0);   // half beyond the border
    add<Circle2D>(*sketch, double2{40, 40}, 1.0);  // wholly outside
    auto found = regions();
    // The border passes through the first circle's centre and leaves half a disc, of area pi / 2.
    // The second circle adds no region and does not make the computation fail.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(area(found[0]), pi / 2, 0.01 * pi / 2);
}

TEST_F(ParasolidContourTest, CrossingSegmentsGiveOneContourPointAtTheCrossing) {
    add<Segment2D>(*sketch, double2{-0.1, 0}, double2{0.3, 0});
    add<Segment2D>(*sketch, double2{0, -0.1}, double2{0, 0.3});
    // Must be set before the redraw, since a hidden sketch puts off computing its regions and
    // points.
    sketch->visibility = Element::Visible;
    sketch->generateVertexBuffers(false);
    // Two crossing lines enclose nothing, so there is no fill. The crossing lies inside both
    // segments, away from their ends.
    EXPECT_TRUE(sketch->drawable->geometry->meshContourTriangles->empty());
    ASSERT_EQ(sketch->contourPoints.size(), 1u);
    EXPECT_NEAR(simd::length(sketch->contourPoints[0]), 0, 1e-9);
}

TEST_F(ParasolidContourTest, RedrawFillsTheRegionsAndPicksTheirCurves) {
    rectangle(0, 0, 0.2, 0.1);
    sketch->visibility = Element::Visible;
    sketch->generateVertexBuffers(false);
    ASSERT_EQ(sketch->contours.size(), 1u);
    auto const& fills = *sketch->drawable->geometry->meshContourTriangles;
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].zephanId, ZephanId(ZephanId::Type::Contour, sketch->zephanId.elementId, 1));
    EXPECT_EQ(fills[0].color, engine().configuration.contourColor);
    auto bottom = sketch->geometries[0];
    auto picked = sketch->contourCurveAt(bottom->zephanId, {0.1, 0, 1}, {0.1, 0.001}, 0.005);
    ASSERT_TRUE(picked);
    // Only the topology ids are compared, because the picked curve belongs to the region and its
    // id has another type than the segment's.
    EXPECT_EQ(picked->zephanId.topologyId, bottom->zephanId.topologyId);
    EXPECT_TRUE(sketch->contourPoints.empty());  // every corner is a key point
}

TEST_F(ParasolidContourTest, AHiddenSketchComputesItsRegionsWhenAskedOrShown) {
    rectangle(0, 0, 0.2, 0.1);
    sketch->generateVertexBuffers(false);  // hidden: the curves are drawn, the regions wait
    // Read again at the end, after more redraws, so the test relies on the sketch keeping this
    // same geometry object.
    DrawableGeometry const& drawn = *sketch->drawable->geometry;
    EXPECT_TRUE(drawn.meshContourTriangles->empty());
    EXPECT_EQ(drawn.drawablePolylines->size(), 4u);

    // A curve added while hidden is part of the regions asked for later.
    add<Segment2D>(*sketch, double2{0.1, 0}, double2{0.1, 0.1});
    sketch->generateVertexBuffers(false);
    // A second region exists only if the dividing segment was taken into account; the rectangle
    // alone would give just id 1.
    const ZephanId second{ZephanId::Type::Contour, sketch->zephanId.elementId, 2};
    auto found = sketch->contoursWithId(second);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_NEAR(area((*found)[0]), 0.01, 1e-9);

    // Shown, it holds what a sketch shown from the start holds.
    sketch->visibility = Element::Visible;
    sketch->completeDrawable();
    auto shown = newSketch();
    shown->visibility = Element::Visible;
    for (auto const& curve : sketch->geometries) shown->addGeometry(curve);
    shown->generateVertexBuffers(false);
    ASSERT_EQ(sketch->contours.size(), 2u);
    ASSERT_EQ(shown->contours.size(), 2u);
    // Compared index by index, so the order of the regions has to agree as well as their areas.
    for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(area(sketch->contours[i]), area(shown->contours[i]), 1e-12);
    EXPECT_EQ(drawn.meshContourTriangles->size(), shown->drawable->geometry->meshContourTriangles->size());
    EXPECT_EQ(sketch->contourPoints, shown->contourPoints);
    EXPECT_EQ(drawn.drawablePolylines->size(), 5u);
}

TEST_F(ParasolidContourTest, SketchOnAFaceAdoptsItsBoundary) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.2, 0.05};
    int box = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &box), 0);
    int n = 0;
    int* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(box, &n, &faces), 0);
    int top = 0;
    for (int i = 0; i < n; ++i) {
        double amount = 0, mass = 0, cofg[3], periphery = 0;
        ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &faces[i], 0.99, nullptr, &amount, &mass, cofg, nullptr, &periphery), 0);
        // Picks the face by the height of its centroid: 0.05 for the top, 0.025 for the four sides
        // and 0 for the bottom.
        if (std::abs(cofg[2] - 0.05) < 1e-9) top = faces[i];
    }
    PK_MEMORY_free(faces);
    ASSERT_NE(top, 0);
    // The workplane lies in the top face, so the adopted boundary has plain x and y coordinates
    // and an area of 0.1 * 0.2 = 0.02.
    sketch = makeSketchElement(std::make_shared<Workplane>(double3{0, 0, 0.05}, double3{1, 0, 0}, double3{0, 1, 0}));
    sketch->setContoursFromBody(top);
    ASSERT_EQ(sketch->contours.size(), 1u);
    EXPECT_EQ(sketch->contours[0].curves.size(), 4u);
    EXPECT_NEAR(area(sketch->contours[0]), 0.02, 1e-9);
    ASSERT_EQ(sketch->geometries.size(), 4u);
    EXPECT_EQ(sketch->geometries[0], sketch->contours[0].curves[0]);  // shared, not copied
    EXPECT_EQ(sketch->geometries[3]->zephanId.topologyId, 4u);
    PK_ENTITY_delete(1, &box);
}

TEST_F(ParasolidContourTest, ThePartitionKeepsExactlyItsBodies) {
    pkx::PlaneSf sf;
    int plane = 0, sheet = 0;
    const double box[4] = {0, 1, 0, 1};
    ASSERT_EQ(PK_PLANE_create(&sf, &plane), 0);
    ASSERT_EQ(PK_SURF_make_sheet_body(plane, box, &sheet), 0);
    // The extra sheet makes this list non-empty, so the comparison covers a body that was there
    // before the regions were computed.
    const auto before = bodies();
    auto& session = Engine::shared().parasolid;
    // Set after the sheet is made, so that going back to the mark reports only what the region
    // computation left behind.
    const int mark = session.makePmark();
    rectangle(0, 0, 0.2, 0.1);
    add<Circle2D>(*sketch, double2{0.1, 0.05}, 0.02);
    regions();
    EXPECT_EQ(bodies(), before);
    // The tag lists alone would not reveal a body that kept its tag but was altered; the changes
    // since the mark do.
    auto changes = session.gotoPmark(mark);
    EXPECT_TRUE(changes->modifiedBodies.empty());
    EXPECT_TRUE(changes->createdBodies.empty());
    EXPECT_TRUE(changes->deletedBodies.empty());
    PK_ENTITY_delete(1, &sheet);
}

TEST_F(ParasolidContourTest, BadInputGivesSoundRegionsOrNone) {
    EXPECT_TRUE(regions(false).empty());  // no curves
    auto disc = add<Circle2D>(*sketch, double2{0, 0}, 0.1);
    sketch->addGeometry(disc);                                        // the same circle twice
    // Touches the circle at (0, 0.1) without cutting it, so it must not split the disc or add a
    // region.
    add<Segment2D>(*sketch, double2{-0.2, 0.1}, double2{0.2, 0.1});   // tangent to it
    add<Segment2D>(*sketch, double2{0.5, 0.5}, double2{0.5, 0.5});    // no length
    add<Segment2D>(*sketch, double2{30, 30}, double2{31, 31});        // beyond the sheet
    const auto before = bodies();
    // The faulty curves must not make the whole computation fail: true is expected here, unlike
    // for the empty sketch.
    auto found = regions();
    EXPECT_EQ(bodies(), before);
    // The sum is checked and not the number of regions. A disc filled twice for the duplicate
    // circle would give about 0.063 instead of 0.031.
    double total = 0;
    for (Contour const& c : found) total += area(c);
    EXPECT_NEAR(total, pi * 0.01, 0.01 * pi * 0.01);
}

}  // namespace
