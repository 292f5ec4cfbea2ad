// Ray picks of faces and near edges, and nearest points.
#include "tests/kernel/kernelfixture.h"

#include <cmath>

namespace kerneltest {
namespace {

class PickingTest : public KernelTest {
protected:
    // The caller releases the result. With the default of no edges, a pick looks for faces alone.
    static pkx::PickResults pick(std::vector<int> const& bodies, pkx::Ray const& ray, int maxEdges = 0,
                                 double edgeDistance = 0) {
        pkx::PickOptions o;
        o.max_edges = maxEdges;
        o.edge_distance = edgeDistance;
        pkx::PickResults r;
        EXPECT_EQ(PK_BODY_pick_topols(int(bodies.size()), bodies.data(), nullptr, &ray, &o, &r), 0);
        return r;
    }
    static int faceBody(int face) {
        int body = 0;
        EXPECT_EQ(PK_FACE_ask_body(face, &body), 0);
        return body;
    }
};

TEST_F(PickingTest, TheNearerBodysFaceComesFirstForAnyDirectionLength) {
    const int far = box(0.1, 0.1, 0.1, 0.0);     // 0 .. 0.1
    const double corner[3] = {0, 0, 0.3}, size[3] = {0.1, 0.1, 0.1};
    int near = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &near), 0);  // z 0.3 .. 0.4
    for (double scale : {1.0, 1e-3, 250.0}) {
        pkx::Ray ray;
        ray.location[0] = ray.location[1] = 0.05;
        ray.location[2] = 1.0;
        ray.axis[2] = -scale;
        // The farther body is listed first, so an answer in list order would be wrong. The index 1
        // expected below is the near body's place in this list.
        pkx::PickResults r = pick({far, near}, ray);
        ASSERT_EQ(r.n_faces, 1);
        EXPECT_EQ(faceBody(r.faces[0].topol), near);
        EXPECT_EQ(r.faces[0].body_index, 1);
        EXPECT_NEAR(r.faces[0].point[2], 0.4, 1e-12);
        // Distance is a length, 1.0 - 0.4, and not a multiple of the given direction: counted in
        // direction lengths it would be 600 at scale 1e-3.
        EXPECT_NEAR(r.faces[0].distance, 0.6, 1e-12);
        EXPECT_EQ(PK_BODY_pick_topols_r_f(&r), 0);
    }
}

TEST_F(PickingTest, ANearMissFindsTheEdgeWithinTheDistanceOnly) {
    const int body = box(0.1, 0.1, 0.1);
    // Straight down 0.1 mm outside the side x = 0.1: it meets no face but passes the top and
    // bottom edges of that side.
    pkx::Ray ray;
    ray.location[0] = 0.1 + 1e-4;
    ray.location[1] = 0.05;
    ray.location[2] = 1.0;
    ray.axis[2] = -1;
    pkx::PickResults r = pick({body}, ray, 1, 1e-3);
    EXPECT_EQ(r.n_faces, 0);
    ASSERT_EQ(r.n_edges, 1);
    EXPECT_NEAR(r.edges[0].point[0], 0.1, 1e-9);
    int n = 0;
    int* bodyEdges = nullptr;
    ASSERT_EQ(PK_BODY_ask_edges(body, &n, &bodyEdges), 0);
    // The picked tag must be one of the body's own edges, whichever of the two the ray passes.
    EXPECT_NE(std::find(bodyEdges, bodyEdges + n, r.edges[0].topol), bodyEdges + n);
    PK_MEMORY_free(bodyEdges);

    const double from[3] = {0.1 + 1e-4, 0.05, 1.0};
    pkx::RangeResult range;
    // Reads the edge's tag from the pick, so the pick is released after it.
    ASSERT_EQ(PK_TOPOL_range_array_vector(1, &r.edges[0].topol, from, nullptr, &range), 0);
    EXPECT_NEAR(range.point[0], 0.1, 1e-9);
    EXPECT_EQ(PK_BODY_pick_topols_r_f(&r), 0);

    // The ray passes the edge at 1e-4, which lies between this distance and the 1e-3 that found
    // it.
    pkx::PickResults tight = pick({body}, ray, 1, 5e-5);
    EXPECT_EQ(tight.n_edges, 0);
    EXPECT_EQ(PK_BODY_pick_topols_r_f(&tight), 0);
}

// Picks keep per-body data between calls; a moved body must be picked where it now is.
TEST_F(PickingTest, ARepeatedPickFollowsTheBodyAfterItMoves) {
    const int body = box(0.1, 0.1, 0.1);
    pkx::Ray ray;
    ray.location[0] = 0.05;
    ray.location[1] = 0.05;
    ray.location[2] = 1.0;
    ray.axis[2] = -1;
    // This first pick matters: it gives the kernel the chance to keep data for the body's old
    // position, which the later picks would then expose.
    pkx::PickResults before = pick({body}, ray, 1, 1e-3);
    ASSERT_EQ(before.n_faces, 1);
    EXPECT_NEAR(before.faces[0].point[2], 0.1, 1e-12);
    EXPECT_EQ(PK_BODY_pick_topols_r_f(&before), 0);

    // After the move the box starts at x = 0.04, so the ray at 0.05 still meets it, with the top
    // at 0.3 in place of 0.1.
    const double by[3] = {0.04, 0, 0.2};
    int transf = 0;
    ASSERT_EQ(PK_TRANSF_create_translation(by, &transf), 0);
    pkx::BodyTransformOptions moveOptions;
    ASSERT_EQ(PK_BODY_transform_2(body, transf, 1e-8, &moveOptions), 0);

    pkx::PickResults after = pick({body}, ray, 1, 1e-3);
    ASSERT_EQ(after.n_faces, 1);
    EXPECT_NEAR(after.faces[0].point[2], 0.3, 1e-12);
    EXPECT_EQ(PK_BODY_pick_topols_r_f(&after), 0);

    // The ray now passes 0.01 outside the moved side x = 0.04: no face, and no edge at 1e-3.
    ray.location[0] = 0.03;
    pkx::PickResults missed = pick({body}, ray, 1, 1e-3);
    EXPECT_EQ(missed.n_faces, 0);
    EXPECT_EQ(missed.n_edges, 0);
    EXPECT_EQ(PK_BODY_pick_topols_r_f(&missed), 0);
}

TEST_F(PickingTest, AZeroDirectionIsRefused) {
    const int body = box(0.1, 0.1, 0.1);
    pkx::Ray ray;
    // The other components are left at their defaults, so this makes the whole direction zero.
    ray.axis[2] = 0;
    pkx::PickResults r;
    EXPECT_EQ(PK_BODY_pick_topols(1, &body, nullptr, &ray, nullptr, &r), pkx::err::bad_argument);
    EXPECT_EQ(r.n_faces, 0);
}

}  // namespace
}  // namespace kerneltest
