// The quick look that lets a fillet set wait for the fix: sure only where the band a
// fillet takes on the planes beside its edge has room, unsure everywhere else.
#include "kernel/blendfit.h"
#include "kernel/session.h"
#include "tests/kernel/editfixture.h"

namespace kerneltest {
namespace {

class BlendFitTest : public EditTest {
protected:
    static bool fits(int body, std::vector<int> edges, double size, bool chamfer) {
        const std::optional<mk::Resolved> found = mk::Session::get().resolve(body);
        EXPECT_TRUE(found);
        if (!found) return false;
        mk::BlendSet set;
        set.kind = chamfer ? mk::BlendKind::chamfer : mk::BlendKind::fillet;
        set.size = size * 1000;  // inside units are millimetres
        set.size2 = set.size;
        set.edges = std::move(edges);
        return mk::fitsAtAGlance(*found->top->topo, set);
    }
    // The closed polygon's sheet swept up by the height.
    static int prism(std::vector<Point> corners, double height) {
        corners.push_back(corners.front());
        const int body = sheetOfWire(polyline(corners));
        const double up[3] = {0, 0, height};
        int n = 0, *lateral = nullptr, *base = nullptr, check = 0;
        EXPECT_EQ(PK_BODY_sweep(body, up, true, &n, &lateral, &base, &check), 0);
        PK_MEMORY_free(lateral);
        PK_MEMORY_free(base);
        return body;
    }
    static int edgeNear(int body, Point p) {
        int best = 0;
        for (int e : edges(body))
            if (!best || distance(edgeMiddle(e), p) < distance(edgeMiddle(best), p)) best = e;
        return best;
    }
};

TEST_F(BlendFitTest, SureOnlyWhereTheBandHasRoomOnBothPlanes) {
    // 100 x 80 x 50 mm; a plate 100 x 80 x 10 mm with a 3 mm hole whose edge comes 5 mm
    // from the plate's front edge; a cylinder.
    const int block = box(0.1, 0.08, 0.05);
    const int alongX = edgeNear(block, {0.05, 0, 0.05}), upright = edgeNear(block, {0, 0, 0.025});
    std::vector<int> fourAlongX;
    for (double y : {0.0, 0.08})
        for (double z : {0.0, 0.05}) fourAlongX.push_back(edgeNear(block, {0.05, y, z}));
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.01}, hole[3] = {0.05, 0.008, 0.003};
    int plate = 0;
    ASSERT_EQ(PKX_BODY_create_plate(corner, size, 1, hole, &plate), 0);
    const int front = edgeNear(plate, {0.05, 0, 0.01});
    const double base[3] = {0.3, 0, 0}, axis[3] = {0, 0, 1};
    int cylinder = 0;
    ASSERT_EQ(PKX_BODY_create_cylinder(base, axis, 0.02, 0.03, &cylinder), 0);
    const int rim = edgeNear(cylinder, {0.32, 0, 0.03});
    // A prism 100 mm tall on a triangle 10 mm wide and 30 mm deep, the base edge's ends at 80.5 degrees;
    // one on an L of 20 mm with a notch of 10; and two 5 x 10 x 10 mm blocks side by side, united: their
    // top and front faces stay two each, and the edge between them runs on into the other block's.
    const int spike = prism({{0.5, 0, 0}, {0.51, 0, 0}, {0.505, 0.03, 0}}, 0.1);
    const int spikeEdge = edgeNear(spike, {0.505, 0, 0.1});
    const int ell = prism({{0.6, 0, 0}, {0.62, 0, 0}, {0.62, 0.01, 0}, {0.61, 0.01, 0}, {0.61, 0.02, 0}, {0.6, 0.02, 0}}, 0.01);
    const int inner = edgeNear(ell, {0.615, 0.01, 0.01});
    const double leftCorner[3] = {0.7, 0, 0}, rightCorner[3] = {0.705, 0, 0}, blockSize[3] = {0.005, 0.01, 0.01};
    int split = 0, right = 0;
    ASSERT_EQ(PKX_BODY_create_box(leftCorner, blockSize, &split), 0);
    ASSERT_EQ(PKX_BODY_create_box(rightCorner, blockSize, &right), 0);
    pkx::BooleanResults united;
    ASSERT_EQ(PK_BODY_boolean_2(split, 1, &right, nullptr, nullptr, &united), 0);
    EXPECT_EQ(PK_boolean_r_f(&united), 0);
    ASSERT_EQ(faces(split).size(), 10u);
    const int half = edgeNear(split, {0.7025, 0, 0.01});
    struct Case {
        const char* what;
        int body;
        std::vector<int> edges;
        double size;
        bool chamfer, sure;
    } cases[] = {
        {"a 2 mm fillet on the four edges along x", block, fourAlongX, 0.002, false, true},
        {"a 24 mm fillet there: half the 50 mm sides hold it", block, fourAlongX, 0.024, false, true},
        {"a 26 mm fillet there: fillets on facing edges could meet", block, fourAlongX, 0.026, false, false},
        {"a 60 mm fillet along a 50 mm side", block, {alongX}, 0.06, false, false},
        {"a 30 mm fillet on the upright edge of 80 and 100 mm sides", block, {upright}, 0.03, false, true},
        {"a 2 mm chamfer: built when set, whatever its room", block, {alongX}, 0.002, true, false},
        {"a 2 mm fillet beside the hole", plate, {front}, 0.002, false, true},
        {"a 4 mm fillet reaching towards the hole", plate, {front}, 0.004, false, false},
        {"a circle between a plane and a cylinder", cylinder, {rim}, 0.001, false, false},
        {"a 2 mm fillet on the triangle's base", spike, {spikeEdge}, 0.002, false, true},
        {"a 16 mm fillet there: the triangle's tip is 30 mm off", spike, {spikeEdge}, 0.016, false, false},
        {"the L's inner edge, its end at the notch", ell, {inner}, 0.001, false, false},
        {"half of a split edge: the fillet runs on into the other half", split, {half}, 0.001, false, false},
    };
    const int start = mark();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fits(c.body, c.edges, c.size, c.chamfer), c.sure);
        if (!c.sure) continue;
        // What it is sure of, OCCT makes.
        int n = 0, *out = nullptr;
        const int set = PK_EDGE_set_blend_constant(int(c.edges.size()), c.edges.data(), c.size, nullptr, &n, &out);
        PK_MEMORY_free(out);
        ASSERT_EQ(set, 0);
        int n_faces = 0, fault = 0, *made = nullptr;
        EXPECT_EQ(PK_BODY_fix_blends(c.body, nullptr, &n_faces, &made, nullptr, &fault), 0);
        PK_MEMORY_free(made);
        EXPECT_EQ(fault, pkx::token::fix_blends_ok);
        EXPECT_TRUE(valid(c.body));
        go(start);
    }
}

}  // namespace
}  // namespace kerneltest
