// Origin snapping on real kernel bodies: corners, straight and circular edges,
// faces in front of edges, bodies shown turned, and empty space.
#include "engine/manipulator/originmanipulatorhelper.h"

#include "engine/engine.h"
#include "kernel/pk.h"
#include "tests/support/toolfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zp::test {
namespace {

using Record = OriginManipulatorHelper::BodiesOriginManipulatorHelper;

// The bound is inclusive, and the default suits coordinates in metres on bodies a centimetre
// across.
bool near(double3 a, double3 b, double tolerance = 1e-9) { return simd::distance(a, b) <= tolerance; }
// Both vectors must have unit length. The sign is ignored, so opposite directions count as
// parallel, which suits edges that may run either way.
bool parallel(double3 a, double3 b) { return std::fabs(std::fabs(simd::dot(a, b)) - 1) < 1e-9; }

class OriginHelperTest : public ToolFixture {
protected:
    // Tests here may replace the engine's visible plane, so the xy plane through the origin is put
    // back before the base fixture tears down.
    void TearDown() override {
        engine().visibleWorkplane = Workplane(double3{}, double3{1, 0, 0}, double3{0, 1, 0});
        ToolFixture::TearDown();
    }
    // Pairs a body with an identity placement, so its kernel coordinates are also its world
    // coordinates.
    static Record atRest(std::shared_ptr<ParasolidBodyElement> const& body) {
        return Record{body, double4x4::identity(), body->zephanId};
    }
    // The highlight sent last.
    std::string lastHighlight() const {
        // "none" means that no highlight was sent at all, which differs from a bare
        // highlightElements message carrying no ids.
        auto sent = bridge->callsStartingWith("highlightElements");
        return sent.empty() ? "none" : sent.back();
    }
    // Builds the key in the form in which highlight messages carry edges, from the body's element
    // id and the kernel's edge tag.
    static std::string edgeId(uint32_t element, int edge) {
        return ZephanId(uint8_t(ZephanId::Type::Edge), element, uint32_t(edge)).toStorageKey();
    }
    // The edge of the body nearest to the point (at rest).
    static int edgeThrough(std::shared_ptr<ParasolidBodyElement> const& body, double3 point) {
        // Asks the kernel for the distance from the point to each edge and keeps the smallest. On
        // a tie the first edge stays, and a body without edges gives 0, so pass a point that lies
        // on just one edge, such as its middle.
        int n = 0;
        int* edges = nullptr;
        EXPECT_EQ(PK_BODY_ask_edges(body->bodyTag, &n, &edges), 0);
        int best = 0;
        double bestDistance = 1e9;
        for (int i = 0; i < n; ++i) {
            const double v[3] = {point.x, point.y, point.z};
            pkx::RangeVectorResults r;
            EXPECT_EQ(PK_ENTITY_range_vector(edges[i], 0, v, nullptr, &r), 0);
            if (r.ranges[0].distance < bestDistance) best = edges[i], bestDistance = r.ranges[0].distance;
            // Each range result holds memory of the kernel, so it is released inside the loop,
            // after its distance has been read.
            PK_ENTITY_range_vector_r_f(&r);
        }
        // The edge array was allocated by the kernel for the caller; the tag kept in best is a
        // plain number and outlives it.
        PK_MEMORY_free(edges);
        return best;
    }
    // World axes at the origin.
    const Workplane world = Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
};

TEST_F(OriginHelperTest, ACornerTakesTheOriginKeepsTheAxesAndLightsItsEdges) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    // The current frame is turned: its axes stay whatever the corner's edges are.
    const Workplane turned = Workplane::fromOriginAndNormal({0.2, 0, 0}, {1, 1, 1});
    // Forgets what adding the box sent, so the last highlight can only come from the pick.
    bridge->clear();
    // The pointer is 0.1 mm outside the corner in both x and y, so the ray misses the box and the
    // corner is found by nearness alone.
    const Workplane frame = OriginManipulatorHelper({atRest(box)}).workplaneAtPointer(turned, downAt(0.0101, 0.0101));
    EXPECT_TRUE(near(frame.origin, {0.01, 0.01, 0.01}));
    EXPECT_EQ(frame.xAxis, turned.xAxis);
    EXPECT_EQ(frame.normal, turned.normal);
    const auto lit = lastHighlight();
    // Each id follows a space, so three spaces mean three ids: the three edges that meet at a box
    // corner.
    EXPECT_EQ(std::count(lit.begin(), lit.end(), ' '), 3) << lit;
    EXPECT_NE(lit.find(" 3:" + std::to_string(box->zephanId.elementId) + ":"), std::string::npos) << lit;
}

TEST_F(OriginHelperTest, AnEdgeAlongTheNormalMakesTheXAxisTheNormal) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    const int vertical = edgeThrough(box, {0.01, 0.01, 0.005});
    OriginManipulatorHelper helper({atRest(box)});
    // The edge runs along z, which is the current normal. The new frame puts its x axis along the
    // edge, in either direction, and takes the old x axis as its normal.
    auto frame = helper.computeWorkplaneFromEdge(helper.bodies[0], world, vertical, {0.01, 0.01, 0.005});
    ASSERT_TRUE(frame);
    EXPECT_TRUE(near(frame->normal, {1, 0, 0}));
    EXPECT_TRUE(parallel(frame->xAxis, {0, 0, 1}));
    EXPECT_TRUE(near(frame->origin, {0.01, 0.01, 0.005}));
    EXPECT_EQ(lastHighlight(), "highlightElements " + edgeId(box->zephanId.elementId, vertical));
    // Being only a permutation of the current axes, the frame keeps them.
    EXPECT_EQ(OriginManipulatorHelper::alignToCurrentAxes(world, *frame).xAxis, world.xAxis);
}

TEST_F(OriginHelperTest, ACircularEdgeGivesItsCentre) {
    auto cylinder = addCylinder({0.05, 0, 0}, {0, 0, 1}, 0.01, 0.01);
    // The pointer is 0.1 mm beyond the top rim, in y. The origin must jump to the rim's centre at
    // height 0.01 instead of the nearest point on the rim.
    const Workplane frame =
        OriginManipulatorHelper({atRest(cylinder)}).workplaneAtPointer(world, downAt(0.05, 0.0101));
    EXPECT_TRUE(near(frame.origin, {0.05, 0, 0.01}));
    EXPECT_EQ(frame.normal, world.normal);
    EXPECT_NE(lastHighlight().find(" 3:"), std::string::npos);
}

TEST_F(OriginHelperTest, AFaceNearerThanAnEdgeWinsAndKeepsParallelAxes) {
    // The lower box ends at z = 0.01. The upper one covers x and y from -0.02 to 0.03 and reaches
    // z = 0.03, so it hides the lower edge from a ray coming down.
    auto low = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    auto high = addBox({-0.02, -0.02, 0.02}, {0.05, 0.05, 0.01});
    // Over the lower box's edge x = 0.01, under the upper box's top face.
    const Workplane frame =
        OriginManipulatorHelper({atRest(low), atRest(high)}).workplaneAtPointer(world, downAt(0.01, 0.005));
    EXPECT_TRUE(near(frame.origin, {0.01, 0.005, 0.03}));
    EXPECT_EQ(frame.xAxis, world.xAxis);
    EXPECT_EQ(frame.yAxis, world.yAxis);
    // Face keys start with 4 where edge keys start with 3, so this shows that a face of the upper
    // box was lit, not the edge beneath it.
    EXPECT_NE(lastHighlight().find(" 4:" + std::to_string(high->zephanId.elementId) + ":"), std::string::npos);
    // Without the face in front the edge takes it.
    const Workplane alone = OriginManipulatorHelper({atRest(low)}).workplaneAtPointer(world, downAt(0.01, 0.005));
    EXPECT_TRUE(near(alone.origin, {0.01, 0.005, 0.01}));
}

TEST_F(OriginHelperTest, ABodyShownTurnedGivesAxesAlongItsTurnedEdges) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    // A turn of 30 degrees about z, clearly different from the world axes, so that the frame
    // cannot simply keep them.
    const double a = std::numbers::pi / 6;
    double4x4 turn = double4x4::identity();
    turn[0] = {std::cos(a), std::sin(a), 0, 0};
    turn[1] = {-std::sin(a), std::cos(a), 0, 0};
    // Beside the middle of the turned edge from (0, 0, 0.01) to (0.01, 0, 0.01).
    const double3 along{std::cos(a), std::sin(a), 0}, out{std::sin(a), -std::cos(a), 0};
    // Halfway along the turned edge and 0.1 mm outside the box, so the ray misses its top face.
    const double3 pointer = along * 0.005 + out * 0.0001;
    // The kernel body itself stays unturned and only the record's matrix places it. The pick
    // therefore has to carry the ray and the result through that matrix; without it the frame's x
    // axis would follow the world's.
    const Workplane frame = OriginManipulatorHelper({Record{box, turn, box->zephanId}})
                                .workplaneAtPointer(world, downAt(pointer.x, pointer.y));
    EXPECT_TRUE(parallel(frame.xAxis, along)) << frame.xAxis.x << " " << frame.xAxis.y;
    EXPECT_TRUE(near(frame.normal, {0, 0, 1}));
    // The 0.1 mm offset is gone: the origin lies on the edge itself, at the top of the box.
    EXPECT_TRUE(near(frame.origin, along * 0.005 + double3{0, 0, 0.01}));
}

TEST_F(OriginHelperTest, EmptySpaceLandsOnTheVisiblePlaneOrKeepsTheFrameEdgeOn) {
    auto box = addBox({0, 0, 0}, {0.01, 0.01, 0.01});
    OriginManipulatorHelper helper({atRest(box)});
    const Workplane turned = Workplane::fromOriginAndNormal({0.2, 0, 0}, {1, 1, 1});
    // Raised to z = 0.003, which is neither the floor nor the top of the box, so a hit on this
    // plane can be told from the others by its height.
    engine().visibleWorkplane = Workplane::fromAxes({0, 0, 0.003}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    bridge->clear();
    Workplane frame = helper.workplaneAtPointer(turned, downAt(0.5, 0.4));
    EXPECT_TRUE(near(frame.origin, {0.5, 0.4, 0.003}));
    // The plane's axes, since the current ones are at an angle to them.
    EXPECT_TRUE(near(frame.normal, {0, 0, 1}));
    // The world axes are parallel to the plane's, so here the current frame keeps its own.
    EXPECT_EQ(helper.workplaneAtPointer(world, downAt(0.5, 0.4)).xAxis, world.xAxis);
    // With nothing under the pointer the message is still sent, without ids, so no earlier
    // highlight stays lit.
    EXPECT_EQ(lastHighlight(), "highlightElements");
    // Seen edge-on, the plane gives no point.
    engine().visibleWorkplane = Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    // This plane's normal is -y and the ray runs along z, so the two do not meet; the whole
    // current frame comes back, origin included.
    frame = helper.workplaneAtPointer(turned, downAt(0.5, 0.4));
    EXPECT_EQ(frame, turned);
    // A failing kernel pick falls back to the plane too.
    engine().visibleWorkplane = Workplane::fromAxes({0, 0, 0.003}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // The pointer is just beside the box's corner, which would otherwise take the origin at z =
    // 0.01. A result at 0.003 shows that the failed pick ended on the plane.
    failNextKernelCall();
    frame = helper.workplaneAtPointer(world, downAt(0.01, 0.0099));
    EXPECT_TRUE(near(frame.origin, {0.01, 0.0099, 0.003}));
}

}  // namespace
}  // namespace zp::test
