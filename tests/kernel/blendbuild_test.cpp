// Rounds that take a face's whole width: a full round of a plate's side, a fillet as
// thick as its wall, and every edge of a box at half its smallest side. The face they
// take goes; the result is the exact rounded shape.
#include "tests/kernel/editfixture.h"

#include <numbers>
#include <string>

namespace kerneltest {
namespace {

constexpr double kPi = std::numbers::pi;

class WholeWidthRoundTest : public EditTest {
protected:
    // Sets and fixes one fillet set; the first error code, 0 when both calls pass.
    static int fillet(int body, std::vector<int> edges, double radius, std::vector<int>* made = nullptr) {
        int n = 0, *out = nullptr;
        const int code = PK_EDGE_set_blend_constant(int(edges.size()), edges.data(), radius, nullptr, &n, &out);
        PK_MEMORY_free(out);
        if (code != 0) return code;
        int n_faces = 0, fault = 0, *blendFaces = nullptr;
        pkx::BlendInfo* infos = nullptr;
        const int fixed = PK_BODY_fix_blends(body, nullptr, &n_faces, &blendFaces, &infos, &fault);
        if (made) made->assign(blendFaces, blendFaces + n_faces);
        PK_MEMORY_free(blendFaces);
        PK_MEMORY_free(infos);
        return fixed;
    }
    static std::vector<int> edgesOf(int body) { return list(PK_BODY_ask_edges, body); }
};

TEST_F(WholeWidthRoundTest, TheRoundTakesTheWholeFaceAndGivesTheExactShape) {
    struct Case {
        const char* name;
        Point size;                                  // metres
        std::vector<std::pair<Point, Point>> sides;  // each edge as the centres of its two faces; none: every edge
        double radius;                               // millimetres
        double volume;                               // cubic millimetres
        int faces;
    } cases[] = {
        {"full round of a 4 mm plate's side",
         {0.04, 0.02, 0.004},
         {{{0.04, 0.01, 0.002}, {0.02, 0.01, 0.004}}, {{0.04, 0.01, 0.002}, {0.02, 0.01, 0}}},
         2,
         40 * 20 * 4 - 20 * 4 * (2 - kPi / 2),
         6},
        {"the outer top edge of a 2 mm wall at 2 mm",
         {0.02, 0.002, 0.02},
         {{{0.01, 0, 0.01}, {0.01, 0.001, 0.02}}},
         2,
         20 * 2 * 20 - 20 * 4 * (1 - kPi / 4),
         6},
        // The points within 3 mm of a 14 x 4 rectangle: its area times the height, a
        // half round along its perimeter and a ball at its corners.
        {"every edge of a 20 x 10 x 6 box at 3 mm",
         {0.02, 0.01, 0.006},
         {},
         3,
         14 * 4 * 6 + 36 * kPi * 9 / 2 + 4 * kPi * 27 / 3,
         10},
        {"every edge of a 20 x 6 x 10 box at 3 mm, its thin side across",
         {0.02, 0.006, 0.01},
         {},
         3,
         14 * 4 * 6 + 36 * kPi * 9 / 2 + 4 * kPi * 27 / 3,
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int start = mark();
        const int body = box(c.size[0], c.size[1], c.size[2]);
        std::vector<int> edges = c.sides.empty() ? edgesOf(body) : std::vector<int>{};
        for (const auto& [a, b] : c.sides) edges.push_back(commonEdge(faceNear(body, a), faceNear(body, b)));
        std::vector<int> made;
        ASSERT_EQ(fillet(body, edges, c.radius / 1000, &made), 0);
        EXPECT_NEAR(amount(body) * 1e9, c.volume, c.volume * 1e-6);
        EXPECT_EQ(faces(body).size(), size_t(c.faces));
        EXPECT_FALSE(made.empty());
        EXPECT_TRUE(valid(body));
        go(start);
    }
}

// A hair larger than the width is still too large, and the body stays as it was.
TEST_F(WholeWidthRoundTest, ARadiusBeyondTheWidthIsStillTooLarge) {
    const int plate = box(0.04, 0.02, 0.004);
    const int side = faceNear(plate, {0.04, 0.01, 0.002});
    const std::vector<int> edges{commonEdge(side, faceNear(plate, {0.02, 0.01, 0.004})),
                                 commonEdge(side, faceNear(plate, {0.02, 0.01, 0}))};
    const double before = amount(plate);
    EXPECT_EQ(fillet(plate, edges, 0.00201), pkx::err::radius_too_large);
    EXPECT_DOUBLE_EQ(amount(plate), before);
    EXPECT_EQ(faces(plate).size(), 6u);
    EXPECT_TRUE(alive(side));

    // Every edge of a box a hair beyond half its thickness.
    const int slab = box(0.02, 0.01, 0.006);
    const double slabBefore = amount(slab);
    EXPECT_EQ(fillet(slab, edgesOf(slab), 0.003001), pkx::err::radius_too_large);
    EXPECT_DOUBLE_EQ(amount(slab), slabBefore);
    EXPECT_EQ(faces(slab).size(), 6u);
}

}  // namespace
}  // namespace kerneltest
