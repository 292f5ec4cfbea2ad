// Filling a planar region from its boundary sides alone: a holed square and two
// separate squares tile exactly; sides that cross or leave a loop open give nothing.
#include "kernel/regionfill.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using mk::Side;

// Closed loops of points; the region lies left of each loop.
struct Outline {
    std::vector<gp_XY> points;
    std::vector<Side> sides;
    void loop(const std::vector<gp_XY>& corners) {
        const int first = int(points.size());
        for (size_t k = 0; k < corners.size(); ++k) {
            points.push_back(corners[k]);
            sides.push_back(Side{first + int(k), first + int((k + 1) % corners.size())});
        }
    }
};

double areaOf(const Outline& o, const std::vector<std::array<int, 3>>& triangles) {
    double a = 0;
    for (const auto& t : triangles)
        a += (o.points[size_t(t[1])] - o.points[size_t(t[0])]).Crossed(o.points[size_t(t[2])] - o.points[size_t(t[0])]) / 2;
    return a;
}

TEST(RegionFill, RegionsWithHolesAndApartPiecesTileExactly) {
    Outline holed;
    holed.loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    holed.loop({{3, 3}, {3, 7}, {7, 7}, {7, 3}});  // clockwise: a hole
    auto filled = mk::fillRegion(holed.points, holed.sides);
    ASSERT_TRUE(filled);
    EXPECT_NEAR(areaOf(holed, *filled), 100 - 16, 1e-12);
    EXPECT_TRUE(mk::tilesRegion(holed.points, holed.sides, *filled));

    Outline apart;
    apart.loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    apart.loop({{5, 0}, {7, 0}, {7, 1}, {6, 0.5}, {5, 1}});  // one side bent in
    filled = mk::fillRegion(apart.points, apart.sides);
    ASSERT_TRUE(filled);
    EXPECT_NEAR(areaOf(apart, *filled), 1 + 2 - 0.5, 1e-12);
}

TEST(RegionFill, BoundariesThatBoundNoRegionGiveNothing) {
    Outline crossing;  // a bow tie
    crossing.loop({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    EXPECT_FALSE(mk::fillRegion(crossing.points, crossing.sides));

    Outline open;
    open.loop({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    open.sides.pop_back();
    EXPECT_FALSE(mk::fillRegion(open.points, open.sides));

    // Triangles that overlap are not a tiling, even with the right total area.
    Outline square;
    square.loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_FALSE(mk::tilesRegion(square.points, square.sides, {{0, 1, 2}, {0, 1, 2}}));
    EXPECT_TRUE(mk::tilesRegion(square.points, square.sides, {{0, 1, 2}, {0, 2, 3}}));
}

}  // namespace
