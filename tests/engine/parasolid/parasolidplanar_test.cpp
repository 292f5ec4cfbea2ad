// A sketch region's outer boundary offset in its plane, and faces and edges of
// bodies projected onto a workplane, as engine 3D curves.
#include "engine/engine.h"
#include "engine/geometry2d/cubicbezier2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/geometry3d/arc3d.h"
#include "engine/geometry3d/circle3d.h"
#include "engine/geometry3d/segment3d.h"
#include "engine/parasolid/parasolidplanar.h"
#include "engine/parasolid/parasolidqueries.h"
#include "kernel/pk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zp {
namespace {

// Checks two ways of getting engine 3D curves on a workplane: offsetting a 2D contour, and
// projecting kernel faces and edges. Both return Geometry3D pointers, so the tests learn the kind
// of each curve by casting it. An offset also carries an optional error, which tells a refused
// offset from a contour that simply gave nothing. The shared kernel session is restarted before
// and after each test, so the tags used in a test are those of bodies it made itself.
class PlanarTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::shared().parasolid.restart(); }
    void TearDown() override { Engine::shared().parasolid.restart(); }

    // The corners run counter-clockwise from low. Each segment ends where the next one starts, and
    // the modulo joins the last corner back to the first, so the contour is closed.
    static Contour square(double2 low, double side) {
        const double2 c[4] = {low, low + double2{side, 0}, low + double2{side, side}, low + double2{0, side}};
        Contour contour;
        for (int i = 0; i < 4; ++i) contour.addCurve(std::make_shared<Segment2D>(c[i], c[(i + 1) % 4]));
        return contour;
    }
    // The box of the curves' end points in the plane's x.
    static std::pair<double, double> xRange(std::vector<std::shared_ptr<Geometry3D>> const& curves) {
        // The start values lie far outside the models here, so the first point replaces both.
        // Curves that are not segments are skipped; with no segment at all the result is (1e9,
        // -1e9).
        double low = 1e9, high = -1e9;
        for (auto const& c : curves)
            if (auto s = std::dynamic_pointer_cast<Segment3D>(c))
                for (double3 p : {s->startPoint, s->endPoint}) {
                    low = std::min(low, p.x);
                    high = std::max(high, p.x);
                }
        return {low, high};
    }

    // Its axes are the world's x and y, so a contour point (x, y) lands at (x, y, 0.002).
    std::shared_ptr<Workplane> plane = std::make_shared<Workplane>(double3{0, 0, 0.002}, double3{1, 0, 0},
                                                                   double3{0, 1, 0});
};

TEST_F(PlanarTest, OffsetGrowsOrShrinksOnlyTheOuterBoundary) {
    Contour contour = square({0, 0}, 0.01);
    // A hole inside is not offset.
    Contour hole = square({0.004, 0.004}, 0.002);
    contour.addLoop(hole.curves);

    auto grown = parasolid::offsetPlanarWire(contour, 2, plane, 0.001);
    EXPECT_FALSE(grown.error);
    ASSERT_GE(grown.curves.size(), 4u);
    auto [low, high] = xRange(grown.curves);
    // The square spans 0 to 0.01 in x, and growing it by 0.001 on each side gives -0.001 to 0.011.
    EXPECT_NEAR(low, -0.001, 1e-9);
    EXPECT_NEAR(high, 0.011, 1e-9);
    // The cast is dereferenced unchecked, which relies on the value 2 in the second argument
    // giving segments alone, with no arcs at the corners.
    for (auto const& c : grown.curves) EXPECT_NEAR(std::dynamic_pointer_cast<Segment3D>(c)->startPoint.z, 0.002, 1e-12);

    // With 1 as the second argument the grown corners are rounded: one arc for each of the four
    // outer corners.
    auto round = parasolid::offsetPlanarWire(contour, 1, plane, 0.001);
    EXPECT_EQ(std::count_if(round.curves.begin(), round.curves.end(),
                            [](auto const& c) { return bool(std::dynamic_pointer_cast<Arc3D>(c)); }),
              4);

    // Moving each side inwards by 0.006 would take 0.012 from a side of 0.01, so no square is
    // left. The caller gets no curves and a message.
    auto refused = parasolid::offsetPlanarWire(contour, 2, plane, -0.006);
    EXPECT_TRUE(refused.curves.empty());
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(*refused.error, "Invalid Offset Operation");
}

// The Bezier and the closing segment form a closed loop, so it is the kind of curve and not a gap
// that stops the offset. Unlike the offset that is too large, this case leaves the error unset.
TEST_F(PlanarTest, AContourOfCurvesTheKernelCannotTakeGivesNothingAndNoError) {
    Contour contour;
    contour.addCurve(std::make_shared<CubicBezier2D>(double2{0, 0}, double2{1, 1}, double2{2, 1}, double2{3, 0}));
    contour.addCurve(std::make_shared<Segment2D>(double2{3, 0}, double2{0, 0}));
    auto result = parasolid::offsetPlanarWire(contour, 2, plane, 0.1);
    EXPECT_TRUE(result.curves.empty());
    EXPECT_FALSE(result.error);
}

TEST_F(PlanarTest, AFaceWithAHoleProjectsBothLoopsOntoAnInclinedPlane) {
    // A plate with a round hole through it.
    double corner[3] = {0, 0, 0}, size[3] = {0.02, 0.02, 0.005};
    int plate = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &plate), 0);
    int drill = 0;
    // The drill runs from z = -0.001 to 0.009 and so sticks out of both sides of the plate, which
    // spans 0 to 0.005. No end face of the drill coincides with a face of the plate.
    double drillBase[3] = {0.01, 0.01, -0.001}, up[3] = {0, 0, 1};
    ASSERT_EQ(PKX_BODY_create_cylinder(drillBase, up, 0.003, 0.01, &drill), 0);
    pkx::BooleanOptions subtract;
    subtract.function = pkx::token::boolean_subtract;
    pkx::BooleanResults results;
    ASSERT_EQ(PK_BODY_boolean_2(plate, 1, &drill, &subtract, nullptr, &results), 0);
    // Releases what the boolean returned about its work. The plate's tag stays in use below, as
    // the body that now has the hole.
    PK_boolean_r_f(&results);
    // The upright sides have a horizontal normal and the bottom lies at z = 0, so only the top
    // passes both tests. Zero stays as the sign that nothing was found.
    int top = 0;
    for (int face : parasolid::bodyFaces(plate))
        if (auto w = parasolid::getPlanarFaceWorkplane(uint32_t(face)); w && w->origin.z > 0.004 && w->normal.z > 0.5)
            top = face;
    ASSERT_NE(top, 0);
    // The top face's outer edges, and a circle on a plane parallel to the workplane.
    const Workplane inclined = Workplane::fromOriginXAxisAndNormal({0, 0, 0.1}, {1, 0, 0},
                                                                   simd::normalize(double3{0, 1, 1}));
    // The face is found by the kernel tag in the last field; the 1 before it names no element made
    // in this test.
    auto curves = parasolid::projectFacesAndEdgesToPlane({ZephanId{ZephanId::Type::Face, 1, uint32_t(top)}}, {},
                                                         inclined);
    // Four sides and the hole, which is seen at a slant: no longer a circle.
    ASSERT_EQ(curves.size(), 5u);
    EXPECT_EQ(std::count_if(curves.begin(), curves.end(),
                            [](auto const& c) { return bool(std::dynamic_pointer_cast<Segment3D>(c)); }),
              4);
    for (auto const& c : curves) {
        auto s = std::dynamic_pointer_cast<Segment3D>(c);
        if (!s) continue;
        // The dot product is the signed distance from the workplane, so zero means that the end
        // lies in it.
        for (double3 p : {s->startPoint, s->endPoint})
            EXPECT_NEAR(simd::dot(p - inclined.origin, inclined.normal), 0, 1e-9);
    }
    // An edge projected twice when it is also an edge of a selected face.
    const int edge = parasolid::faceEdges(top).front();
    // The five curves of the face plus one for the edge give six: an edge reached both ways is not
    // merged.
    auto twice = parasolid::projectFacesAndEdgesToPlane({ZephanId{ZephanId::Type::Face, 1, uint32_t(top)}},
                                                        {ZephanId{ZephanId::Type::Edge, 1, uint32_t(edge)}}, inclined);
    EXPECT_EQ(twice.size(), 6u);
}

TEST_F(PlanarTest, ProjectionOntoAParallelPlaneKeepsCirclesAndDropsEdgesAlongTheDirection) {
    int cylinder = 0;
    double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    ASSERT_EQ(PKX_BODY_create_cylinder(base, axis, 0.004, 0.01, &cylinder), 0);
    std::vector<ZephanId> edgeIds;
    for (int e : parasolid::bodyEdges(cylinder)) edgeIds.push_back(ZephanId{ZephanId::Type::Edge, 1, uint32_t(e)});
    // The plane's normal is the cylinder's axis, so the rims are seen straight on and keep their
    // round shape.
    const Workplane parallel = Workplane::fromOriginXAxisAndNormal({0, 0, 0.05}, {1, 0, 0}, {0, 0, 1});
    auto curves = parasolid::projectFacesAndEdgesToPlane({}, edgeIds, parallel);
    ASSERT_FALSE(curves.empty());
    for (auto const& c : curves) {
        // A rim may come back as a full circle or as an arc; both count as round.
        const bool round = std::dynamic_pointer_cast<Circle3D>(c) || std::dynamic_pointer_cast<Arc3D>(c);
        EXPECT_TRUE(round);
    }
    // A box's four upright edges run along the direction and give nothing.
    double corner[3] = {0.01, 0, 0}, size[3] = {0.002, 0.003, 0.004};
    int box = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &box), 0);
    std::vector<ZephanId> boxEdges;
    for (int e : parasolid::bodyEdges(box)) boxEdges.push_back(ZephanId{ZephanId::Type::Edge, 1, uint32_t(e)});
    // Of the box's twelve edges the four upright ones would shrink to points. The four at the top
    // and the four at the bottom remain, and although they fall on the same lines they are not
    // merged.
    EXPECT_EQ(parasolid::projectFacesAndEdgesToPlane({}, boxEdges, parallel).size(), 8u);
    // Nothing asked, nothing made.
    EXPECT_TRUE(parasolid::projectFacesAndEdgesToPlane({}, {}, parallel).empty());
}

}  // namespace
}  // namespace zp
