// Offsetting closed planar wires within their plane, and projecting curves
// along a direction onto a planar sheet.
#include "kernel/pkplanar.h"
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <cmath>

using namespace kerneltest;

namespace {

class PlanarWireTest : public KernelTest {
protected:
    // The axis is scaled to unit length, so the line's parameter is distance from the start and
    // the interval is 0 to l. The two points must differ, or the division by l has no meaning.
    static int line(double x0, double y0, double z0, double x1, double y1, double z1, PK_INTERVAL_s& interval) {
        pkx::LineSf sf;
        const double d[3] = {x1 - x0, y1 - y0, z1 - z0};
        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        sf.basis_set.location[0] = x0;
        sf.basis_set.location[1] = y0;
        sf.basis_set.location[2] = z0;
        for (int i = 0; i < 3; ++i) sf.basis_set.axis[i] = d[i] / l;
        int tag = 0;
        EXPECT_EQ(PK_LINE_create(&sf, &tag), 0);
        interval = PK_INTERVAL_s{{0, l}};
        return tag;
    }
    // The square [0, side]^2 on z = 0 as one wire body, its edges running either way round.
    int square(double side, bool clockwise) {
        double corners[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        // Reversing the corner list turns every edge round as well, since each runs from one
        // corner to the next.
        if (clockwise) std::reverse(std::begin(corners), std::end(corners));
        std::vector<int> curves;
        std::vector<PK_INTERVAL_s> intervals(4);
        for (int i = 0; i < 4; ++i) {
            const auto& a = corners[i];
            const auto& b = corners[(i + 1) % 4];
            curves.push_back(line(a[0], a[1], 0, b[0], b[1], 0, intervals[size_t(i)]));
        }
        int body = 0, n = 0;
        int* edgeTags = nullptr;
        pkx::WireBodyOptions options;
        EXPECT_EQ(PK_CURVE_make_wire_body_2(4, curves.data(), intervals.data(), &options, &body, &n, &edgeTags), 0);
        PK_MEMORY_free(edgeTags);
        // The wire has been built by now, and the tests use it without these construction curves.
        PK_ENTITY_delete(4, curves.data());
        return body;
    }
    struct Extent {
        // Starts inside out, so the first edge end replaces both values.
        double minX = 1e9, maxX = -1e9;
        int edges = 0, circles = 0;
    };
    // Looks at edge ends and not along the curves. That is enough for rounded corners too: the arc
    // round (0, 0) at distance 0.001 starts at (-0.001, 0), already its leftmost point.
    static Extent extent(int body) {
        Extent e;
        for (int edge : edges(body)) {
            int curve = 0, cls = 0;
            double ends[2][3];
            PK_INTERVAL_s interval;
            bool sense = true;
            EXPECT_EQ(PK_EDGE_ask_geometry(edge, true, &curve, &cls, ends, &interval, &sense), 0);
            ++e.edges;
            if (cls == pkx::cls::circle) ++e.circles;
            for (auto const& p : ends) {
                e.minX = std::min(e.minX, p[0]);
                e.maxX = std::max(e.maxX, p[0]);
            }
        }
        return e;
    }
    static constexpr double kUp[3] = {0, 0, 1};
};

}  // namespace

TEST_F(PlanarWireTest, PositiveDistancesGrowTheRegionWhicheverWayTheWireRuns) {
    // The sign of the distance refers to the enclosed region and not to the left or right of the
    // wire, so both directions expect the same extent. On a side of 0.01, a distance of 0.001
    // gives -0.001 to 0.011, and -0.002 gives 0.002 to 0.008.
    struct Case {
        double distance;
        int corner;
        bool clockwise;
        double minX, maxX;
        int circles;
    };
    const Case cases[] = {
        {0.001, pkx::token::wire_offset_sharp, false, -0.001, 0.011, 0},
        {0.001, pkx::token::wire_offset_sharp, true, -0.001, 0.011, 0},
        {-0.002, pkx::token::wire_offset_sharp, false, 0.002, 0.008, 0},
        {-0.002, pkx::token::wire_offset_sharp, true, 0.002, 0.008, 0},
        {0.001, pkx::token::wire_offset_round, false, -0.001, 0.011, 4},
        {0.001, pkx::token::wire_offset_chamfer, true, -0.001, 0.011, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.corner << " " << c.clockwise);
        const int wire = square(0.01, c.clockwise);
        pkx::WireOffsetOptions options;
        options.corner = options.corner48 = c.corner;
        int n = 0;
        int* bodies = nullptr;
        pkx::TrackResults tracking;
        ASSERT_EQ(PK_BODY_offset_planar_wire(wire, edges(wire).front(), c.distance, kUp, &options, &n, &bodies,
                                             &tracking),
                  0);
        ASSERT_EQ(n, 1);
        const Extent e = extent(bodies[0]);
        EXPECT_NEAR(e.minX, c.minX, 1e-9);
        EXPECT_NEAR(e.maxX, c.maxX, 1e-9);
        // Round corners put one arc at each of the four corners, while sharp and chamfered ones
        // add no circles.
        EXPECT_EQ(e.circles, c.circles);
        EXPECT_GE(e.edges, 4);
        PK_ENTITY_track_r_f(&tracking);
        // The body is deleted through the array, so the array is freed afterwards.
        PK_ENTITY_delete(1, bodies);
        PK_MEMORY_free(bodies);
        PK_ENTITY_delete(1, &wire);
    }
}

TEST_F(PlanarWireTest, AnOffsetThatLeavesNothingFailsAndChangesNothing) {
    const int wire = square(0.01, false);
    const int pmark = mark();
    // Starts at a value no result here would have, so the zero below shows that the failing call
    // set it.
    int n = 7;
    int* bodies = nullptr;
    // Moving every side in by 0.006 would leave a width of 0.01 - 0.012, less than nothing. The
    // edge argument is 0 here, so no reference edge is named.
    EXPECT_NE(PK_BODY_offset_planar_wire(wire, 0, -0.006, kUp, nullptr, &n, &bodies, nullptr), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(bodies, nullptr);
    const Changes changes = go(pmark);
    // A failed offset must not leave half-made entities behind, so nothing may have been created
    // since the mark.
    EXPECT_TRUE(changes.created.empty());
    // Not a wire body's edge, and not a number.
    EXPECT_NE(PK_BODY_offset_planar_wire(wire, 999999, 0.001, kUp, nullptr, &n, &bodies, nullptr), 0);
    EXPECT_NE(PK_BODY_offset_planar_wire(wire, 0, std::nan(""), kUp, nullptr, &n, &bodies, nullptr), 0);
}

TEST_F(PlanarWireTest, ProjectionKeepsCirclesDropsLinesAlongTheDirectionAndFlattensTheRest) {
    // The sheet lies at z = 0 and the curves at or above it, while the direction points up.
    // Projection must therefore reach the sheet against the direction as well as along it.
    const int target = sheet(10.0, 0.0);
    pkx::CircleSf circleSf;
    circleSf.basis_set.location[2] = 0.005;
    circleSf.radius = 0.002;
    int circle = 0;
    ASSERT_EQ(PK_CIRCLE_create(&circleSf, &circle), 0);
    PK_INTERVAL_s along, inclined;
    // Runs along the projection direction and would shrink to a point, so it gives no piece.
    const int vertical = line(0.01, 0, 0, 0.01, 0, 0.004, along);
    const int slanted = line(0, 0, 0.001, 0.003, 0.004, 0.002, inclined);
    const int curves[3] = {circle, vertical, slanted};
    const PK_INTERVAL_s intervals[3] = {{{0, 2 * M_PI}}, along, inclined};
    pkx::ProjectOptions options;
    options.direction[2] = 1;
    pkx::ProjectResults results;
    ASSERT_EQ(PK_CURVE_project(3, curves, intervals, 1, &target, &options, &results, nullptr), 0);
    // Three curves give two pieces, in the order of the input: the circle, which is parallel to
    // the sheet and keeps its shape, then the slanted line.
    ASSERT_EQ(results.n_pieces, 2);
    int cls = 0;
    ASSERT_EQ(PK_ENTITY_ask_class(results.pieces[0].curve, &cls), 0);
    EXPECT_EQ(cls, pkx::cls::circle);
    ASSERT_EQ(PK_ENTITY_ask_class(results.pieces[1].curve, &cls), 0);
    EXPECT_EQ(cls, pkx::cls::line);
    double end[1][3];
    // Asks for no derivatives, so one row is enough for the point. The piece's own end parameter
    // must land below the slanted line's end, (0.003, 0.004, 0.002), with z flattened to 0.
    ASSERT_EQ(PK_CURVE_eval(results.pieces[1].curve, results.pieces[1].end, 0, end), 0);
    EXPECT_NEAR(end[0][0], 0.003, 1e-12);
    EXPECT_NEAR(end[0][1], 0.004, 1e-12);
    EXPECT_NEAR(end[0][2], 0.0, 1e-12);
    // The piece curves are separate entities, deleted while the results still hold their tags.
    for (int i = 0; i < results.n_pieces; ++i) PK_ENTITY_delete(1, &results.pieces[i].curve);
    PK_CURVE_project_r_f(&results);

    // A direction within the plane projects nothing.
    options.direction[2] = 0;
    options.direction[0] = 1;
    // Lines along x stay at their own height and never cross the sheet's plane at a single point.
    // That counts as success with no pieces, not as an error.
    ASSERT_EQ(PK_CURVE_project(3, curves, intervals, 1, &target, &options, &results, nullptr), 0);
    EXPECT_EQ(results.n_pieces, 0);
    PK_ENTITY_delete(3, curves);
    PK_ENTITY_delete(1, &target);
}
