// Face and edge queries and kernel edges as engine 3D curves.
#include "engine/engine.h"
#include "engine/geometry3d/circle3d.h"
#include "engine/geometry3d/segment3d.h"
#include "engine/parasolid/parasolidcurves.h"
#include "engine/parasolid/parasolidqueries.h"
#include "kernel/pk.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zp {
namespace {

// Asks the kernel about two simple bodies, a drilled plate and a cylinder, and compares the
// answers with values known from their dimensions. The bodies are plain kernel tags with no
// element around them. Faces and edges are found by what they are, such as axial or planar and
// high or low, and not by their place in the kernel's lists. The curve tests go from a face to its
// loops and from a loop to its fins, because the direction of a curve belongs to the fin. The
// session is restarted around each test.
class QueriesTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::shared().parasolid.restart(); }
    void TearDown() override { Engine::shared().parasolid.restart(); }

    // A 100 x 80 x 10 mm plate with one hole of radius 20 mm at its middle.
    static int plate() {
        // The three numbers of the hole are its centre in x and y, then its radius.
        const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.01}, hole[3] = {0.05, 0.04, 0.02};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_plate(corner, size, 1, hole, &body), 0);
        return body;
    }
    static int cylinder() {
        // The base is away from the origin, so a result that ignored the cylinder's position would
        // show. The top lies at z = 0.05 and the radius is 0.03.
        const double base[3] = {0.1, 0.2, 0}, axis[3] = {0, 0, 1};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_cylinder(base, axis, 0.03, 0.05, &body), 0);
        return body;
    }
    // The centroid comes from the kernel's mass properties; null is passed for the results not
    // wanted. The tests use its height to tell the top face from the others.
    static double3 centre(int face) {
        double area = 0, c[3];
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &face, 1.0, nullptr, &area, nullptr, c, nullptr, nullptr), 0);
        return {c[0], c[1], c[2]};
    }
    static void expectNear(double3 a, double3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-12);
        EXPECT_NEAR(a.z, b.z, 1e-12);
    }
};

TEST_F(QueriesTest, WorkplanesOnPlanarAndAxialFaces) {
    const int body = cylinder();
    int top = 0, bottom = 0, side = 0;
    for (int face : parasolid::bodyFaces(body)) {
        // The curved side is the one axial face. The flat faces have their centroids at z = 0.05
        // and z = 0, so 0.04 parts them.
        if (parasolid::isAxialFace(face)) side = face;
        else if (centre(face).z > 0.04) top = face;
        else bottom = face;
    }
    ASSERT_TRUE(top && bottom && side);
    EXPECT_TRUE(parasolid::isPlanarFace(top));
    EXPECT_FALSE(parasolid::isPlanarFace(side));
    EXPECT_FALSE(parasolid::isAxialFace(top));

    auto onTop = parasolid::getPlanarFaceWorkplane(uint32_t(top));
    ASSERT_TRUE(onTop);
    expectNear(onTop->origin, {0.1, 0.2, 0.05});  // the circle's centre
    expectNear(onTop->normal, {0, 0, 1});
    auto onBottom = parasolid::getPlanarFaceWorkplane(uint32_t(bottom));
    ASSERT_TRUE(onBottom);
    // The normal is the face's own and points out of the body, so it is down here although the
    // cylinder's axis points up.
    expectNear(onBottom->normal, {0, 0, -1});
    EXPECT_FALSE(parasolid::getPlanarFaceWorkplane(uint32_t(side)));

    auto onAxis = parasolid::getAxialFaceWorkplane(side);
    ASSERT_TRUE(onAxis);
    // The origin is the point of the axis at the cylinder's base, not a point on the curved face.
    expectNear(onAxis->origin, {0.1, 0.2, 0});
    expectNear(onAxis->normal, {0, 0, 1});
    EXPECT_FALSE(parasolid::getAxialFaceWorkplane(top));

    auto inside = parasolid::faceInteriorPointAndNormal(side);
    ASSERT_TRUE(inside);
    // Taking away the axis point at the same height leaves the horizontal offset from the axis.
    // Its length must be the radius.
    const double3 radial = inside->first - double3{0.1, 0.2, inside->first.z};
    EXPECT_NEAR(length(radial), 0.03, 1e-12);
    EXPECT_GT(dot(inside->second, radial), 0) << "the normal points out of the body";
}

TEST_F(QueriesTest, AHoleReportsItsStoredAxisAndItsNormalPointsIntoTheHole) {
    const int body = plate();
    int hole = 0;
    for (int face : parasolid::bodyFaces(body))
        if (parasolid::isAxialFace(face)) hole = face;
    ASSERT_NE(hole, 0);
    int surf = 0;
    bool orientation = true;
    ASSERT_EQ(PK_FACE_ask_oriented_surf(hole, &surf, &orientation), 0);
    // The face is turned against its surface: the normal of a cylinder surface points away from
    // the axis, but the material of the plate lies outside the hole, so the face's normal must
    // point towards the axis.
    EXPECT_FALSE(orientation);
    pkx::CylSf sf;
    ASSERT_EQ(PK_CYL_ask(surf, &sf), 0);
    auto onAxis = parasolid::getAxialFaceWorkplane(hole);
    ASSERT_TRUE(onAxis);
    // Compared with the axis read back from the surface and not with a fixed up or down, because
    // the turned face must not flip the reported axis.
    expectNear(onAxis->normal, {sf.basis_set.axis[0], sf.basis_set.axis[1], sf.basis_set.axis[2]});
    auto inside = parasolid::faceInteriorPointAndNormal(hole);
    ASSERT_TRUE(inside);
    // A negative product means that the normal runs against the offset from the axis, into the
    // empty hole.
    EXPECT_LT(dot(inside->second, inside->first - double3{0.05, 0.04, inside->first.z}), 0);
    EXPECT_EQ(parasolid::firstFaceWithOuterLoop({hole}), 0) << "a hole's face has no outer loop";
}

TEST_F(QueriesTest, LoopsBecomeSegmentsAndCirclesAndEachEdgeIsReversedOnOneFin) {
    const int body = plate();
    int top = 0;
    for (int face : parasolid::bodyFaces(body))
        if (parasolid::isPlanarFace(face) && centre(face).z > 0.005) top = face;
    ASSERT_NE(top, 0);
    EXPECT_TRUE(parasolid::isFaceOfBody(top, body));
    // The checks below rely on the outer loop coming first and the hole's loop second.
    const auto loops = parasolid::faceLoops(top);
    ASSERT_EQ(loops.size(), 2u);
    auto outer = parasolid::loopCurves(loops[0], {0, 0, 1});
    ASSERT_EQ(outer->size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        auto s = std::dynamic_pointer_cast<Segment3D>((*outer)[i]);
        ASSERT_TRUE(s);
        auto next = std::dynamic_pointer_cast<Segment3D>((*outer)[(i + 1) % 4]);
        expectNear(s->endPoint, next->startPoint);  // fins chain around the face
        EXPECT_FALSE(s->isReversed);
    }
    auto inner = parasolid::loopCurves(loops[1], {0, 0, 1});
    // The rim of the hole is a single closed edge, so its loop has one fin and gives one whole
    // circle.
    ASSERT_EQ(inner->size(), 1u);
    auto circle = std::dynamic_pointer_cast<Circle3D>(inner->front());
    ASSERT_TRUE(circle);
    EXPECT_NEAR(circle->radius, 0.02, 1e-15);

    // Asks for the loops of the face apart from the one given, which leaves just the hole's.
    auto others = parasolid::otherFaceLoops(top, loops[0]);
    ASSERT_TRUE(others);
    ASSERT_EQ(others->size(), 1u);
    EXPECT_EQ((*others)[0].loop, loops[1]);
    EXPECT_EQ((*others)[0].type, pkx::token::loop_inner);
    EXPECT_EQ((*others)[0].face, top);

    // Every edge through its two fins: opposite senses, so exactly one reversed circle,
    // and segments with swapped ends.
    for (int edge : parasolid::bodyEdges(body)) {
        // Collects one curve for each fin of this edge, by walking both faces beside it and
        // keeping the fins that lead back to it.
        std::vector<std::shared_ptr<Geometry3D>> curves;
        for (int face : parasolid::edgeFaces(edge))
            for (int loop : parasolid::faceLoops(face)) {
                int n = 0;
                int* fins = nullptr;
                ASSERT_EQ(PK_LOOP_ask_fins(loop, &n, &fins), 0);
                for (int i = 0; i < n; ++i) {
                    int finEdge = 0;
                    ASSERT_EQ(PK_FIN_ask_edge(fins[i], &finEdge), 0);
                    if (finEdge == edge) curves.push_back(parasolid::finCurve(fins[i], {0, 0, 1}));
                }
                // The kernel allocated the array of fins, so the caller has to free it once it has
                // been read.
                PK_MEMORY_free(fins);
            }
        ASSERT_EQ(curves.size(), 2u);
        if (auto a = std::dynamic_pointer_cast<Segment3D>(curves[0])) {
            auto b = std::dynamic_pointer_cast<Segment3D>(curves[1]);
            // The two faces walk their common edge in opposite directions, so one segment starts
            // where the other ends.
            expectNear(a->startPoint, b->endPoint);
        } else {
            // A full circle starts and ends at the same point, so its ends cannot show the
            // direction; only isReversed can.
            EXPECT_NE(curves[0]->isReversed, curves[1]->isReversed);
        }
        // The curve was made from a fin but carries the tag of the edge, so both curves of an edge
        // share one tag.
        EXPECT_EQ(curves[0]->kernelTag, edge);
    }
}

TEST_F(QueriesTest, EdgeEndsCentresAndValidity) {
    const int body = cylinder();
    int circles = 0;
    for (int edge : parasolid::bodyEdges(body)) {
        auto c = parasolid::circularEdgeCentre(edge);
        if (!c) continue;
        ++circles;
        EXPECT_NEAR(c->x, 0.1, 1e-12);
        const auto ends = parasolid::edgeEndPoints(edge);
        ASSERT_EQ(ends.size(), 2u);
        // A closed edge still reports two ends, which are the same point.
        EXPECT_EQ(ends[0], ends[1]);
        // The rim has no vertex, and this is reported as a pair of zero tags and not as an empty
        // list.
        EXPECT_EQ(parasolid::edgeVertices(edge), (std::vector<int>{0, 0}));
        EXPECT_TRUE(parasolid::isEdgeOfBody(edge, body));
    }
    // Makes sure that the checks in the loop really ran, once for each rim.
    EXPECT_EQ(circles, 2);
    EXPECT_TRUE(parasolid::isValidEntity(body));
    ASSERT_EQ(PK_ENTITY_delete(1, &body), 0);
    // A tag kept after its body was deleted must be told from a live one.
    EXPECT_FALSE(parasolid::isValidEntity(body));
}

TEST_F(QueriesTest, OnlyABodyWithoutFaultsPassesTheCheck) {
    EXPECT_TRUE(parasolid::checkBody(cylinder()));
    const double corner[3] = {0, 0, 0}, size[3] = {0.01, 0.01, 0.01};
    int broken = 0;
    ASSERT_EQ(PKX_BODY_create_broken_box(corner, size, 2, false, &broken), 0);
    EXPECT_FALSE(parasolid::checkBody(broken)) << "the check runs, but the body has faults";
    // A tag that names nothing also gives false, so false alone does not say that a body with
    // faults exists.
    EXPECT_FALSE(parasolid::checkBody(987654321));
}

}  // namespace
}  // namespace zp
