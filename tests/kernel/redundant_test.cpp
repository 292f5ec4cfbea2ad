// Removal of redundant topology after unions, and the symmetric extrusion built from
// a sweep, a mirrored copy and a union.
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kerneltest {
namespace {

// Builds small solids and sheets, merges the faces and edges that a union or a split side leaves
// in excess, then checks face and edge counts, surviving tags, volume and centroid. The helpers
// measure a body, find a face by where its centre lies, and unite two bodies. Each merge test
// builds its shape, calls the delete and compares the topology before and after. Partition marks,
// taken just before the delete, let a test roll back to the unmerged state or show that nothing
// was recorded. The last test uses the same steps to form a symmetric extrusion.
class RedundantTest : public KernelTest {
protected:
    // Returns the amount first and the centroid after it, so index 0 is the volume of a solid and
    // index 3 the centroid's z.
    static std::array<double, 4> props(int body) {
        double amount = 0, mass = 0, c[3];
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99, nullptr, &amount, &mass, c, nullptr, nullptr), 0);
        return {amount, c[0], c[1], c[2]};
    }
    // Goes by the centroid of each face and returns the first match, or 0 when none fits. On a 0.1
    // cube standing on z = 0 the top's centre has z = 0.1, the side faces' 0.05, so axis 2 with
    // 0.1 picks the top alone.
    static int faceAt(int body, int axis, double value) {
        for (int f : faces(body)) {
            double amount = 0, mass = 0, c[3];
            EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &f, 0.99, nullptr, &amount, &mass, c, nullptr, nullptr), 0);
            if (std::abs(c[axis] - value) < 1e-9) return f;
        }
        return 0;
    }
    static std::vector<int> unite(int target, int tool) {
        int n = 0;
        int* made = nullptr;
        EXPECT_EQ(PK_BODY_unite_bodies(target, 1, &tool, &n, &made), 0);
        // Copied out before the kernel's array is freed, so callers own a plain vector.
        std::vector<int> out(made, made + n);
        PK_MEMORY_free(made);
        return out;
    }
    static bool contains(const std::vector<int>& tags, int tag) { return std::count(tags.begin(), tags.end(), tag) > 0; }
};

TEST_F(RedundantTest, UnitedNeighbouringBlocksMergeTheirFacesKeepingTheOlderTags) {
    const int left = box(0.1, 0.1, 0.1);
    const double corner[3] = {0.1, 0, 0}, size[3] = {0.1, 0.1, 0.1};
    int right = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &right), 0);
    const int leftTop = faceAt(left, 2, 0.1), rightTop = faceAt(right, 2, 0.1);
    const int rightEnd = faceAt(right, 0, 0.2);
    ASSERT_EQ(unite(left, right), std::vector<int>{left});
    // Six faces each, less the two touching walls at x = 0.1: 5 + 5 = 10.
    EXPECT_EQ(faces(left).size(), 10u);
    const int united = mark();

    ASSERT_EQ(PK_TOPOL_delete_redundant_2(left, nullptr, nullptr), 0);
    const std::vector<int> merged = faces(left);
    // Top, bottom, front and back are each a coplanar pair, so 10 - 4 = 6.
    EXPECT_EQ(merged.size(), 6u);
    // The union has 12 + 12 - 4 = 20 edges; the four around the joint go and four collinear pairs
    // become one each, leaving 12.
    EXPECT_EQ(edges(left).size(), 12u);
    EXPECT_TRUE(contains(merged, leftTop));
    EXPECT_FALSE(contains(merged, rightTop));
    EXPECT_TRUE(contains(merged, rightEnd));  // untouched by the merge
    EXPECT_NEAR(props(left)[0], 0.002, 1e-12);

    // Rolling back to the mark must restore the split faces under their old tags, including the
    // one the merge removed.
    go(united);
    EXPECT_EQ(faces(left).size(), 10u);
    EXPECT_TRUE(contains(faces(left), rightTop));
}

TEST_F(RedundantTest, StackedCoaxialCylindersMergeTheirSides) {
    const double axis[3] = {0, 0, 1}, lower[3] = {0, 0, 0}, upper[3] = {0, 0, 0.1};
    int bottom = 0, top = 0;
    ASSERT_EQ(PKX_BODY_create_cylinder(lower, axis, 0.05, 0.1, &bottom), 0);
    ASSERT_EQ(PKX_BODY_create_cylinder(upper, axis, 0.05, 0.1, &top), 0);
    ASSERT_EQ(unite(bottom, top), std::vector<int>{bottom});
    // Two sides and two outer caps; the discs touching at z = 0.1 are gone.
    ASSERT_EQ(faces(bottom).size(), 4u);
    ASSERT_EQ(PK_TOPOL_delete_redundant_2(bottom, nullptr, nullptr), 0);
    EXPECT_EQ(faces(bottom).size(), 3u);
}

TEST_F(RedundantTest, NothingToMergeLeavesThePartitionAtItsMark) {
    const int block = box(0.1, 0.1, 0.1);
    const std::vector<int> before = faces(block);
    const int start = mark();
    ASSERT_EQ(PK_TOPOL_delete_redundant_2(block, nullptr, nullptr), 0);
    int pmark = 0;
    bool at = false;
    ASSERT_EQ(PK_PARTITION_ask_pmark(partition, &pmark, &at), 0);
    // Still standing at the mark taken before the call means the delete recorded no change.
    EXPECT_EQ(pmark, start);
    EXPECT_TRUE(at);
    EXPECT_EQ(faces(block), before);
    EXPECT_EQ(PK_TOPOL_delete_redundant_2(block + 100000, nullptr, nullptr), pkx::err::not_a_tag);
}

// Two edges on one curve are joined only through a vertex that no third edge uses.
TEST_F(RedundantTest, EdgesOnOneCurveJoinOnlyWhereNoThirdEdgeMeetsThem) {
    // A square sheet whose bottom side is two pieces of one line: they become one edge.
    const double corners[5][2] = {{0, 0}, {0.005, 0}, {0.01, 0}, {0.01, 0.01}, {0, 0.01}};
    std::vector<int> lines;
    std::vector<PK_INTERVAL_s> intervals;
    for (int i = 0; i < 5; ++i) {
        const double* a = corners[i];
        // The modulo joins the last corner back to the first, closing the wire.
        const double* b = corners[(i + 1) % 5];
        const double dx = b[0] - a[0], dy = b[1] - a[1], length = std::hypot(dx, dy);
        pkx::LineSf sf;
        sf.basis_set.location[0] = a[0];
        sf.basis_set.location[1] = a[1];
        sf.basis_set.axis[0] = dx / length;
        sf.basis_set.axis[1] = dy / length;
        sf.basis_set.axis[2] = 0;
        int line = 0;
        ASSERT_EQ(PK_LINE_create(&sf, &line), 0);
        lines.push_back(line);
        // The direction is a unit vector, so the parameter is distance along the line and the
        // piece runs from 0 to its length, 0.005 for the first one.
        intervals.push_back(PK_INTERVAL_s{{0, length}});
    }
    int square = 0, n = 0;
    int* made = nullptr;
    ASSERT_EQ(PK_CURVE_make_wire_body_2(5, lines.data(), intervals.data(), nullptr, &square, &n, &made), 0);
    std::vector<int> wireEdges(made, made + n);
    PK_MEMORY_free(made);
    std::vector<char> senses(wireEdges.size(), 1);
    std::vector<int> madeFaces(wireEdges.size(), 0);
    ASSERT_EQ(PK_EDGE_make_faces_from_wire(n, wireEdges.data(), reinterpret_cast<bool*>(senses.data()), nullptr,
                                           madeFaces.data()),
              0);
    ASSERT_EQ(edges(square).size(), 5u);
    ASSERT_EQ(PK_TOPOL_delete_redundant_2(square, nullptr, nullptr), 0);
    // Only the vertex at (0.005, 0) lies between two pieces of one line; the other four are true
    // corners.
    EXPECT_EQ(edges(square).size(), 4u);

    // A pocket across a hole leaves the hole's top circle in two arcs that meet the
    // seam line at the circle's start: the seam keeps them apart, nothing changes.
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.1, 0.01}, hole[3] = {0.05, 0.05, 0.01};
    int plate = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 1, hole, &plate), 0);
    const double pocketCorner[3] = {0.05, 0.03, 0.005}, pocketSize[3] = {0.03, 0.04, 0.005};
    // The pocket's wall at x = 0.05 runs through the hole's centre, so it meets the circle of
    // radius 0.01 at y = 0.04 and y = 0.06.
    int pocket = 0;
    ASSERT_EQ(PKX_BODY_create_box(pocketCorner, pocketSize, &pocket), 0);
    pkx::BooleanOptions cut;
    cut.function = pkx::token::boolean_subtract;
    pkx::BooleanResults results;
    ASSERT_EQ(PK_BODY_boolean_2(plate, 1, &pocket, &cut, nullptr, &results), 0);
    PK_boolean_r_f(&results);
    const std::vector<int> before = edges(plate);
    // Marked after the cut, so the check below covers the delete alone.
    const int cutDone = mark();
    ASSERT_EQ(PK_TOPOL_delete_redundant_2(plate, nullptr, nullptr), 0);
    int pmark = 0;
    bool at = false;
    ASSERT_EQ(PK_PARTITION_ask_pmark(partition, &pmark, &at), 0);
    EXPECT_EQ(pmark, cutDone);
    EXPECT_TRUE(at);
    EXPECT_EQ(edges(plate), before);
}

TEST_F(RedundantTest, ASymmetricExtrusionIsAMirroredCopyUnitedWithTheSweep) {
    pkx::PlaneSf sf;
    int plane = 0, body = 0;
    ASSERT_EQ(PK_PLANE_create(&sf, &plane), 0);
    const double square[4] = {0, 0.01, 0, 0.01};
    ASSERT_EQ(PK_SURF_make_sheet_body(plane, square, &body), 0);
    ASSERT_EQ(PK_ENTITY_delete(1, &plane), 0);
    const double up[3] = {0, 0, 0.01};
    int n = 0, check = 0;
    int *lateral = nullptr, *base = nullptr;
    ASSERT_EQ(PK_BODY_sweep(body, up, true, &n, &lateral, &base, &check), 0);
    PK_MEMORY_free(lateral);
    PK_MEMORY_free(base);

    int copy = 0, mirror = 0;
    // The transform changes its body in place, so the copy is mirrored and the sweep stays above
    // the plane.
    ASSERT_EQ(PK_ENTITY_copy(body, &copy), 0);
    pkx::TransfSf m;
    m.matrix[2][2] = -1;  // reflection in the sketch plane z = 0
    ASSERT_EQ(PK_TRANSF_create(&m, &mirror), 0);
    ASSERT_EQ(PK_BODY_transform_2(copy, mirror, 1e-8, nullptr), 0);
    // The sweep spans z from 0 to 0.01 with its centroid at 0.005; the mirror turns that into
    // -0.005.
    EXPECT_NEAR(props(copy)[3], -0.005, 1e-12);

    ASSERT_EQ(unite(body, copy), std::vector<int>{body});
    ASSERT_EQ(PK_TOPOL_delete_redundant_2(body, nullptr, nullptr), 0);
    const auto p = props(body);
    // 0.01 x 0.01 x 0.02, twice the height of the sweep.
    EXPECT_NEAR(p[0], 2e-6, 1e-12);
    EXPECT_NEAR(p[3], 0.0, 1e-12);  // centred on the sketch plane
    // Without the merge each of the four sides would stay split at z = 0, giving 10 faces.
    EXPECT_EQ(faces(body).size(), 6u);
    ASSERT_EQ(PK_ENTITY_delete(1, &mirror), 0);
}

}  // namespace
}  // namespace kerneltest
