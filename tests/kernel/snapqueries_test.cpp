// What snapping a gizmo's origin asks of the kernel: picks of faces, edges and
// vertices on bodies shown moved, the nearest point of one entity with its
// parameters, the edges at a vertex, and surface derivatives.
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <cmath>

namespace kerneltest {
namespace {

class SnapQueriesTest : public KernelTest {
protected:
    // A quarter turn about z followed by a shift, row by row as the kernel reads it.
    static int quarterTurnAndShift(double dx, double dy, double dz) {
        pkx::TransfSf sf;
        const double m[4][4] = {{0, -1, 0, dx}, {1, 0, 0, dy}, {0, 0, 1, dz}, {0, 0, 0, 1}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) sf.matrix[r][c] = m[r][c];
        int transf = 0;
        EXPECT_EQ(PK_TRANSF_create(&sf, &transf), 0);
        return transf;
    }
    static pkx::PickResults pick(std::vector<int> const& bodies, std::vector<int> const& transfs, double x, double y,
                                 double tolerance = 1e-4) {
        pkx::Ray ray;
        ray.location[0] = x;
        ray.location[1] = y;
        ray.location[2] = 1.0;
        ray.axis[2] = -1;
        pkx::PickOptions o;
        o.max_edges = o.max_vertices = 1;
        o.edge_distance = o.vertex_distance = tolerance;
        pkx::PickResults r;
        EXPECT_EQ(PK_BODY_pick_topols(int(bodies.size()), bodies.data(), transfs.empty() ? nullptr : transfs.data(),
                                      &ray, &o, &r),
                  0);
        return r;
    }
    // The nearest point of the entity to the position, with the parameters there.
    static pkx::VectorRange range(int entity, int transf, double x, double y, double z) {
        const double v[3] = {x, y, z};
        pkx::RangeVectorResults r;
        EXPECT_EQ(PK_ENTITY_range_vector(entity, transf, v, nullptr, &r), 0);
        EXPECT_EQ(r.n_ranges, 1);
        pkx::VectorRange out = r.n_ranges > 0 ? r.ranges[0] : pkx::VectorRange{};
        EXPECT_EQ(PK_ENTITY_range_vector_r_f(&r), 0);
        return out;
    }
};

TEST_F(SnapQueriesTest, APickSeesABodyWhereItsTransformShowsIt) {
    // A 0.1 x 0.2 x 0.3 box turned a quarter about z and shifted: it covers x in
    // [0.8, 1.0] and y in [0, 0.1].
    const int body = box(0.1, 0.2, 0.3);
    const int transf = quarterTurnAndShift(1, 0, 0);
    pkx::PickResults moved = pick({body}, {transf}, 0.9, 0.05);
    ASSERT_EQ(moved.n_faces, 1);
    EXPECT_NEAR(moved.faces[0].point[2], 0.3, 1e-9);
    EXPECT_NEAR(moved.faces[0].distance, 0.7, 1e-9);
    EXPECT_EQ(moved.n_edges, 0);
    EXPECT_EQ(moved.n_vertices, 0);
    EXPECT_EQ(PK_BODY_pick_topols_r_f(&moved), 0);
    // Where the box is at rest the ray now meets nothing.
    pkx::PickResults missed = pick({body}, {transf}, 0.05, 0.1);
    EXPECT_EQ(missed.n_faces, 0);
    EXPECT_EQ(PK_BODY_pick_topols_r_f(&missed), 0);

    // The moved corner from (0.1, 0, 0.3): a vertex, an edge and a face, all at the top.
    pkx::PickResults corner = pick({body}, {transf}, 1.0, 0.1 - 5e-5);
    ASSERT_EQ(corner.n_vertices, 1);
    EXPECT_NEAR(corner.vertices[0].point[0], 1.0, 1e-9);
    EXPECT_NEAR(corner.vertices[0].point[1], 0.1, 1e-9);
    EXPECT_NEAR(corner.vertices[0].point[2], 0.3, 1e-9);
    EXPECT_NEAR(corner.vertices[0].distance, 0.7, 1e-9);
    int owner = 0;
    EXPECT_EQ(PK_VERTEX_ask_body(corner.vertices[0].topol, &owner), 0);
    EXPECT_EQ(owner, body);
    // Its nearest point, in the body's own coordinates.
    const pkx::VectorRange at = range(corner.vertices[0].topol, transf, 1.0, 0.1, 0.3);
    EXPECT_NEAR(at.point[0], 0.1, 1e-9);
    EXPECT_NEAR(at.point[1], 0.0, 1e-9);
    EXPECT_NEAR(at.distance, 0, 1e-9);
    EXPECT_EQ(PK_BODY_pick_topols_r_f(&corner), 0);
    EXPECT_EQ(PK_ENTITY_delete(1, &transf), 0);
}

TEST_F(SnapQueriesTest, EdgesAndVerticesCountOnlyWithinTheirOwnDistances) {
    const int body = box(0.1, 0.1, 0.1);
    struct Case {
        double x, y, tolerance;
        int faces, edges, vertices;
    };
    // Just outside the side x = 0.1 near the corner (0.1, 0.1): 0.2 mm from the edges' line.
    for (auto const& c : std::vector<Case>{{0.1002, 0.05, 1e-4, 0, 0, 0},
                                           {0.1002, 0.05, 3e-4, 0, 1, 0},
                                           {0.1002, 0.1001, 3e-4, 0, 1, 1},
                                           {0.0999, 0.0999, 1e-3, 1, 1, 1}}) {
        pkx::PickResults r = pick({body}, {}, c.x, c.y, c.tolerance);
        EXPECT_EQ(r.n_faces, c.faces) << c.x << " " << c.y;
        EXPECT_EQ(r.n_edges, c.edges) << c.x << " " << c.y;
        EXPECT_EQ(r.n_vertices, c.vertices) << c.x << " " << c.y;
        EXPECT_EQ(PK_BODY_pick_topols_r_f(&r), 0);
    }
}

TEST_F(SnapQueriesTest, TheVertexOfARingIsNoCornerToPick) {
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int cylinder = 0;
    ASSERT_EQ(PKX_BODY_create_cylinder(base, axis, 0.05, 0.1, &cylinder), 0);
    // Down the axis with a vertex distance beyond the radius: wherever the circles'
    // vertices lie, they would be within reach.
    pkx::PickResults r = pick({cylinder}, {}, 0, 0, 0.06);
    EXPECT_EQ(r.n_faces, 1);
    EXPECT_EQ(r.n_vertices, 0);
    EXPECT_EQ(PK_BODY_pick_topols_r_f(&r), 0);
}

TEST_F(SnapQueriesTest, NearestPointsCarryParametersThatEvaluateToThem) {
    const int body = box(0.1, 0.2, 0.3);
    const int transf = quarterTurnAndShift(1, 0, 0);
    // A world point beside the moved box: in body coordinates (0.05, 0.25, 0.1), nearest
    // to the face y = 0.2 at (0.05, 0.2, 0.1) and to the edge x = 0.1, y = 0.2 at z = 0.1.
    const double world[3] = {1 - 0.25, 0.05, 0.1};
    int nearFace = 0, nearEdge = 0;
    for (int face : faces(body)) {
        const pkx::VectorRange r = range(face, transf, world[0], world[1], world[2]);
        if (std::fabs(r.distance - 0.05) < 1e-9) nearFace = face;
    }
    ASSERT_NE(nearFace, 0);
    const pkx::VectorRange onFace = range(nearFace, transf, world[0], world[1], world[2]);
    EXPECT_NEAR(onFace.point[0], 0.05, 1e-9);
    EXPECT_NEAR(onFace.point[1], 0.2, 1e-9);
    EXPECT_NEAR(onFace.point[2], 0.1, 1e-9);
    int surf = 0;
    bool agrees = false;
    ASSERT_EQ(PK_FACE_ask_oriented_surf(nearFace, &surf, &agrees), 0);
    double p[3][3];
    ASSERT_EQ(PK_SURF_eval(surf, onFace.parameters[0], onFace.parameters[1], 1, 1, true, p), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[0][i], onFace.point[i], 1e-9);
    // The outward normal from Su x Sv and the orientation is +y.
    double n[3] = {p[1][1] * p[2][2] - p[1][2] * p[2][1], p[1][2] * p[2][0] - p[1][0] * p[2][2],
                   p[1][0] * p[2][1] - p[1][1] * p[2][0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    EXPECT_NEAR((agrees ? 1 : -1) * n[1] / length, 1, 1e-9);

    for (int edge : edges(body)) {
        const pkx::VectorRange r = range(edge, transf, world[0], world[1], world[2]);
        if (std::fabs(r.distance - std::hypot(0.05, 0.05)) < 1e-9) nearEdge = edge;
    }
    ASSERT_NE(nearEdge, 0);
    const pkx::VectorRange onEdge = range(nearEdge, transf, world[0], world[1], world[2]);
    int curve = 0;
    ASSERT_EQ(PK_EDGE_ask_curve(nearEdge, &curve), 0);
    double c[2][3];
    ASSERT_EQ(PK_CURVE_eval(curve, onEdge.parameters[0], 1, c), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[0][i], onEdge.point[i], 1e-9);
    EXPECT_NEAR(std::fabs(c[1][2]), 1, 1e-9);
    EXPECT_EQ(PK_ENTITY_delete(1, &transf), 0);
}

TEST_F(SnapQueriesTest, SurfaceDerivativesAreInMetresPerParameter) {
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int cylinder = 0;
    ASSERT_EQ(PKX_BODY_create_cylinder(base, axis, 0.05, 0.1, &cylinder), 0);
    for (int face : faces(cylinder)) {
        int surf = 0;
        bool agrees = false;
        ASSERT_EQ(PK_FACE_ask_oriented_surf(face, &surf, &agrees), 0);
        double box[4];
        ASSERT_EQ(PK_FACE_find_uvbox(face, box), 0);
        const double u = (box[0] + box[1]) / 2, v = (box[2] + box[3]) / 2, h = 1e-6;
        double at[3][3], uPlus[1][3], uMinus[1][3], vPlus[1][3], vMinus[1][3];
        ASSERT_EQ(PK_SURF_eval(surf, u, v, 1, 1, true, at), 0);
        ASSERT_EQ(PK_SURF_eval(surf, u + h, v, 0, 0, true, uPlus), 0);
        ASSERT_EQ(PK_SURF_eval(surf, u - h, v, 0, 0, true, uMinus), 0);
        ASSERT_EQ(PK_SURF_eval(surf, u, v + h, 0, 0, true, vPlus), 0);
        ASSERT_EQ(PK_SURF_eval(surf, u, v - h, 0, 0, true, vMinus), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(at[1][i], (uPlus[0][i] - uMinus[0][i]) / (2 * h), 1e-6) << face;
            EXPECT_NEAR(at[2][i], (vPlus[0][i] - vMinus[0][i]) / (2 * h), 1e-6) << face;
        }
        // The rectangular layout: P, Sv, Su, Suv.
        double full[4][3];
        ASSERT_EQ(PK_SURF_eval(surf, u, v, 1, 1, false, full), 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(full[1][i], at[2][i], 1e-12);
            EXPECT_NEAR(full[2][i], at[1][i], 1e-12);
        }
    }
    double out[3][3];
    EXPECT_NE(PK_SURF_eval(0, 0, 0, 2, 0, true, out), 0);
}

TEST_F(SnapQueriesTest, ACornerMeetsThreeEdges) {
    const int body = box(0.1, 0.1, 0.1);
    pkx::PickResults r = pick({body}, {}, 0.1, 0.1, 1e-4);
    ASSERT_EQ(r.n_vertices, 1);
    const int vertex = r.vertices[0].topol;
    EXPECT_EQ(PK_BODY_pick_topols_r_f(&r), 0);
    int n = 0;
    int* found = nullptr;
    bool* starts = nullptr;
    ASSERT_EQ(PK_VERTEX_ask_oriented_edges(vertex, &n, &found, &starts), 0);
    ASSERT_EQ(n, 3);
    const std::vector<int> all = edges(body);
    for (int i = 0; i < n; ++i) EXPECT_NE(std::find(all.begin(), all.end(), found[i]), all.end());
    PK_MEMORY_free(found);
    PK_MEMORY_free(starts);
    int owner = 0;
    EXPECT_NE(PK_VERTEX_ask_body(body, &owner), 0);
}

}  // namespace
}  // namespace kerneltest
