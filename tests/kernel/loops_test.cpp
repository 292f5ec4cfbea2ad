// The loop and fin model and the geometry of faces and edges.
#include "tests/kernel/kernelfixture.h"

#include <array>
#include <cmath>
#include <vector>

namespace kerneltest {
namespace {

using V = std::array<double, 3>;
// The order of the factors sets the sign: x cross y gives +z, {1, 0, 0} with {0, 1, 0} giving {0,
// 0, 1}. The winding tests rest on this, as swapping a and b would turn every signed area round.
V cross(V a, V b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
double dot(V a, V b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

class LoopsTest : public KernelTest {
protected:
    // Outward normal of a face at its interior point.
    static V outward(int face) {
        // The helpers check with EXPECT because a gtest ASSERT returns without a value and can't
        // stand in a function that returns one. After a failed call the helper therefore runs on
        // with whatever its variables hold.
        int surf = 0;
        bool orient = true;
        EXPECT_EQ(PK_FACE_ask_oriented_surf(face, &surf, &orient), 0);
        double uv[2], point[3], p[1][3], n[3];
        EXPECT_EQ(PK_FACE_find_interior_vec(face, nullptr, uv, point), 0);
        // No derivatives are asked for in u or v, so p needs room for the position alone.
        EXPECT_EQ(PK_SURF_eval_with_normal(surf, uv[0], uv[1], 0, 0, false, p, n), 0);
        // Ties the normal to the reported interior point: the surface evaluated at uv has to give
        // the same x.
        EXPECT_NEAR(p[0][0], point[0], 1e-12);
        // The evaluated normal is the surface's own, so it is turned round where the face runs
        // against its surface.
        return orient ? V{n[0], n[1], n[2]} : V{-n[0], -n[1], -n[2]};
    }
    // The fin's start and end along the direction it runs.
    static std::pair<V, V> finEnds(int fin) {
        int edge = 0, curve = 0, cls = 0;
        bool positive = false, sense = false;
        double ends[2][3];
        EXPECT_EQ(PK_FIN_ask_edge(fin, &edge), 0);
        EXPECT_EQ(PK_FIN_is_positive(fin, &positive), 0);
        EXPECT_EQ(PK_EDGE_ask_geometry(edge, false, &curve, &cls, ends, nullptr, &sense), 0);
        V a{ends[0][0], ends[0][1], ends[0][2]}, b{ends[1][0], ends[1][1], ends[1][2]};
        // The ends come in the edge's direction; a fin that isn't positive runs the other way, so
        // its start is the edge's second end.
        return positive ? std::pair{a, b} : std::pair{b, a};
    }
    // Twice the signed area of a polygon loop about the normal.
    static double signedArea(int loop, V normal) {
        // Adds start cross end over the fins. In a closed loop the choice of origin cancels out
        // and the order of the fins doesn't matter. A unit square from the origin gives 0 + 1 + 1
        // + 0 = 2, twice its area. Curved edges count only by their chords.
        V sum{0, 0, 0};
        for (int fin : list(PK_LOOP_ask_fins, loop)) {
            auto [a, b] = finEnds(fin);
            V c = cross(a, b);
            for (int k = 0; k < 3; ++k) sum[k] += c[k];
        }
        // Positive when the loop runs anticlockwise seen from the tip of the normal, negative when
        // clockwise.
        return dot(sum, normal);
    }
};

TEST_F(LoopsTest, BoxFacesHaveOneOuterLoopRunningAnticlockwiseAndEachEdgeOnePositiveFin) {
    const int body = box(0.1, 0.08, 0.05);
    // Both maps are keyed by edge and gather over all the faces, so they can be judged only after
    // the face loop ends.
    std::map<int, int> positives, fins;
    for (int face : faces(body)) {
        const auto loops = list(PK_FACE_ask_loops, face);
        ASSERT_EQ(loops.size(), 1u);
        int type = 0, owner = 0;
        ASSERT_EQ(PK_LOOP_ask_type(loops[0], &type), 0);
        EXPECT_EQ(type, pkx::token::loop_outer);
        ASSERT_EQ(PK_LOOP_ask_face(loops[0], &owner), 0);
        EXPECT_EQ(owner, face);
        EXPECT_GT(signedArea(loops[0], outward(face)), 0);
        EXPECT_EQ(list(PK_FACE_ask_edges, face).size(), 4u);
        EXPECT_EQ(list(PK_FACE_ask_vertices, face).size(), 4u);
        for (int fin : list(PK_LOOP_ask_fins, loops[0])) {
            int edge = 0, type2 = 0;
            bool positive = false;
            ASSERT_EQ(PK_FIN_ask_edge(fin, &edge), 0);
            ASSERT_EQ(PK_FIN_is_positive(fin, &positive), 0);
            ASSERT_EQ(PK_FIN_ask_type(fin, &type2), 0);
            EXPECT_EQ(type2, pkx::token::fin_ordinary);
            ++fins[edge];
            // Adds 1 or 0, so an edge whose fins are all negative still gets an entry, holding 0.
            positives[edge] += positive;
        }
    }
    // Six faces with four fins each make 24 fins, which two to an edge gives 12 edges.
    ASSERT_EQ(fins.size(), 12u);
    for (auto [edge, count] : fins) {
        EXPECT_EQ(count, 2);
        EXPECT_EQ(positives[edge], 1) << "a manifold edge runs with exactly one of its fins";
        int first = 0, firstEdge = 0;
        ASSERT_EQ(PK_EDGE_ask_first_fin(edge, &first), 0);
        ASSERT_EQ(PK_FIN_ask_edge(first, &firstEdge), 0);
        EXPECT_EQ(firstEdge, edge);
    }
}

TEST_F(LoopsTest, HoleLoopRunsClockwiseAndItsCircleHasNoVertex) {
    // The hole is given as centre x, centre y and radius: 20 mm about (50, 40) mm, the middle of
    // the plate.
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.01}, holes[3] = {0.05, 0.04, 0.02};
    int body = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 1, holes, &body), 0);
    int planar = 0;
    for (int face : faces(body)) {
        const auto loops = list(PK_FACE_ask_loops, face);
        // Only faces with two loops, an outline and a hole, are looked at. The count after the
        // loop keeps the test from passing when none is found.
        if (loops.size() != 2) continue;
        ++planar;
        int outer = 0, inner = 0;
        ASSERT_EQ(PK_LOOP_ask_type(loops[0], &outer), 0);
        ASSERT_EQ(PK_LOOP_ask_type(loops[1], &inner), 0);
        EXPECT_EQ(outer, pkx::token::loop_outer);
        EXPECT_EQ(inner, pkx::token::loop_inner);
        const V normal = outward(face);
        EXPECT_NEAR(std::abs(normal[2]), 1.0, 1e-12);
        EXPECT_GT(signedArea(loops[0], normal), 0);
        // A full circle contributes nothing to the chord sum: check its fin runs clockwise instead.
        const auto holeFins = list(PK_LOOP_ask_fins, loops[1]);
        ASSERT_EQ(holeFins.size(), 1u);
        int edge = 0, curve = 0, cls = 0;
        bool positive = false, sense = false;
        double ends[2][3];
        PK_INTERVAL_s interval;
        ASSERT_EQ(PK_FIN_ask_edge(holeFins[0], &edge), 0);
        ASSERT_EQ(PK_FIN_is_positive(holeFins[0], &positive), 0);
        ASSERT_EQ(PK_EDGE_ask_geometry(edge, true, &curve, &cls, ends, &interval, &sense), 0);
        EXPECT_EQ(cls, pkx::cls::circle);
        // The edge covers a whole turn although its two ends are one point, so the interval is
        // what tells it from an edge of no length.
        EXPECT_NEAR(interval.value[1] - interval.value[0], 2 * M_PI, 1e-12);
        EXPECT_EQ(V({ends[0][0], ends[0][1], ends[0][2]}), V({ends[1][0], ends[1][1], ends[1][2]}));
        pkx::CircleSf circle;
        ASSERT_EQ(PK_CIRCLE_ask(curve, &circle), 0);
        EXPECT_NEAR(circle.radius, 0.02, 1e-15);
        const V axis{circle.basis_set.axis[0], circle.basis_set.axis[1], circle.basis_set.axis[2]};
        // A circle runs anticlockwise about its own axis, and a negative fin turns that round.
        // With normal and axis both +z the dot product is 1, so the fin has to be negative to give
        // -1.
        EXPECT_LT(dot(axis, normal) * (positive ? 1 : -1), 0) << "the hole runs clockwise about the normal";
        // Filled with -1 so that the zeros checked below must have been written by the call.
        int vertices[2] = {-1, -1};
        ASSERT_EQ(PK_EDGE_ask_vertices(edge, vertices), 0);
        EXPECT_EQ(vertices[0], 0);
        EXPECT_EQ(vertices[1], 0);
        EXPECT_EQ(list(PK_FACE_ask_vertices, face).size(), 4u) << "the ring vertex is hidden";
        // The interior point avoids the hole that covers the box's centre.
        double uv[2], point[3];
        ASSERT_EQ(PK_FACE_find_interior_vec(face, nullptr, uv, point), 0);
        EXPECT_GT(std::hypot(point[0] - 0.05, point[1] - 0.04), 0.02);
    }
    EXPECT_EQ(planar, 2);
}

TEST_F(LoopsTest, CylinderFaceReadsItsStoredAxisAndBoxEdgesTheirLength) {
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int body = 0;
    ASSERT_EQ(PKX_BODY_create_cylinder(base, axis, 0.02, 0.05, &body), 0);
    int cylinders = 0;
    for (int face : faces(body)) {
        int surf = 0, cls = 0;
        bool orient = false;
        ASSERT_EQ(PK_FACE_ask_oriented_surf(face, &surf, &orient), 0);
        ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
        // The flat ends are passed over; the count after the loop proves that the side was met
        // exactly once.
        if (cls != pkx::cls::cyl) continue;
        ++cylinders;
        pkx::CylSf sf;
        ASSERT_EQ(PK_CYL_ask(surf, &sf), 0);
        EXPECT_NEAR(sf.radius, 0.02, 1e-15);
        EXPECT_NEAR(sf.basis_set.axis[2], 1.0, 1e-15);
        double box[4];
        // The box holds low and high u, then low and high v.
        ASSERT_EQ(PK_FACE_find_uvbox(face, box), 0);
        EXPECT_NEAR(box[1] - box[0], 2 * M_PI, 1e-12) << "u is an angle";
        EXPECT_NEAR(box[3] - box[2], 0.05, 1e-12) << "v is a length in metres";
    }
    EXPECT_EQ(cylinders, 1);

    const int b = box(0.1, 0.08, 0.05);
    for (int edge : edges(b)) {
        int curve = 0, cls = 0;
        double ends[2][3];
        PK_INTERVAL_s interval;
        bool sense = false;
        ASSERT_EQ(PK_EDGE_ask_geometry(edge, true, &curve, &cls, ends, &interval, &sense), 0);
        EXPECT_EQ(cls, pkx::cls::line);
        const double length = std::hypot(ends[1][0] - ends[0][0], ends[1][1] - ends[0][1], ends[1][2] - ends[0][2]);
        // A line's parameter is a length in metres: an edge 0.1 long has an interval 0.1 wide,
        // wherever it starts.
        EXPECT_NEAR(interval.value[1] - interval.value[0], length, 1e-12);
        int again = 0;
        ASSERT_EQ(PK_EDGE_ask_curve(edge, &again), 0);
        // Both ways of asking have to name the same curve by the same tag.
        EXPECT_EQ(again, curve);
    }
}

}  // namespace
}  // namespace kerneltest
