// Rounds that take a face's whole width: a full round of a plate's side, a fillet as
// thick as its wall, every edge of a box at half its smallest side, and fillets and
// chamfers as wide as a pocket's rim. The face or the band of it they take goes; the
// result is the exact rounded shape.
#include "tests/kernel/editfixture.h"

#include <numbers>
#include <string>

namespace kerneltest {
namespace {

constexpr double kPi = std::numbers::pi;

class WholeWidthRoundTest : public EditTest {
protected:
    // Sets and fixes one fillet set, or one chamfer set of even distances; the first error
    // code, 0 when both calls pass.
    static int blend(int body, std::vector<int> edges, double size, bool bevelled, std::vector<int>* made = nullptr) {
        int n = 0, *out = nullptr;
        const int code =
            bevelled ? PK_EDGE_set_blend_chamfer(int(edges.size()), edges.data(), size, size, nullptr, nullptr, &n, &out)
                     : PK_EDGE_set_blend_constant(int(edges.size()), edges.data(), size, nullptr, &n, &out);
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
    static int fillet(int body, std::vector<int> edges, double radius, std::vector<int>* made = nullptr) {
        return blend(body, edges, radius, false, made);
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
        bool bevelled = false;  // a chamfer of the radius's distance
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
        {"the outer top edge of a 2 mm wall chamfered at 2 mm",
         {0.02, 0.002, 0.02},
         {{{0.01, 0, 0.01}, {0.01, 0.001, 0.02}}},
         2,
         20 * 2 * 20 - 20 * 2,
         6,
         true},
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
        ASSERT_EQ(blend(body, edges, c.radius / 1000, c.bevelled, &made), 0);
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

// A 40 x 30 x 20 mm box pocketed 36 x 26 x 15 mm from its top: a rim 2 mm wide. A 2 mm
// blend on one of its top edges takes the rim's top along that edge whole: it runs from
// its own wall to the far wall's top edge and meets that wall there sharply.
class RimBlendTest : public WholeWidthRoundTest {
protected:
    // The rim, turned as the matrix says (about the origin), and the way to its points.
    struct Rim {
        int body = 0;
        pkx::TransfSf turn;
        Point at(Point mm) const {
            Point out{};
            for (size_t i = 0; i < 3; ++i)
                for (size_t j = 0; j < 3; ++j) out[i] += turn.matrix[i][j] * mm[j] / 1000;
            return out;
        }
    };
    Rim rim(const pkx::TransfSf& turn) {
        Rim out{box(0.04, 0.03, 0.02), turn};
        cutBox(out.body, {0.002, 0.002, 0.005}, {0.036, 0.026, 0.016});
        int transf = 0;
        EXPECT_EQ(PK_TRANSF_create(&turn, &transf), 0);
        pkx::BodyTransformOptions options;
        EXPECT_EQ(PK_BODY_transform_2(out.body, transf, 1e-8, &options), 0);
        return out;
    }
    static bool smooth(int edge) {
        bool is = false;
        EXPECT_EQ(PK_EDGE_is_smooth(edge, 0.08, &is), 0);
        return is;
    }
    static pkx::TransfSf square() { return {}; }
    // 30 degrees about z, then 20 about x.
    static pkx::TransfSf askew() {
        const double a = kPi / 6, b = kPi / 9;
        pkx::TransfSf out;
        const double m[3][3] = {{std::cos(a), -std::sin(a), 0},
                                {std::cos(b) * std::sin(a), std::cos(b) * std::cos(a), -std::sin(b)},
                                {std::sin(b) * std::sin(a), std::sin(b) * std::cos(a), std::cos(b)}};
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 3; ++j) out.matrix[i][j] = m[i][j];
        return out;
    }
    static constexpr double kRim = 40 * 30 * 20 - 36 * 26 * 15;  // cubic millimetres
    static constexpr double kRimTop = 40 * 30 - 36 * 26;         // square millimetres
};

TEST_F(RimBlendTest, ABlendAsWideAsTheRimTakesItsTopAlongTheEdgeWhole) {
    // The blend's cross-section swept along its edge: the edge ends on walls square to it.
    const double round = (1 - kPi / 4) * 4, bevel = 4.0 / 2;
    struct Case {
        const char* what;
        bool inner;  // the rim's inner top edge, else its outer one
        bool bevelled;
        pkx::TransfSf turn;
        double volume;  // cubic millimetres
        double top;     // the rim's top left, square millimetres
    } cases[] = {
        {"fillet of the outer top edge", false, false, square(), kRim - round * 40, kRimTop - 2 * 40},
        {"fillet of the inner top edge", true, false, square(), kRim - round * 36, kRimTop - 2 * 36},
        {"chamfer of the outer top edge", false, true, square(), kRim - bevel * 40, kRimTop - 2 * 40},
        {"chamfer of the inner top edge", true, true, square(), kRim - bevel * 36, kRimTop - 2 * 36},
        {"fillet of the outer top edge of a rim askew", false, false, askew(), kRim - round * 40, kRimTop - 2 * 40},
        {"chamfer of the inner top edge of a rim askew", true, true, askew(), kRim - bevel * 36, kRimTop - 2 * 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int start = mark();
        const Rim r = rim(c.turn);
        ASSERT_NEAR(amount(r.body) * 1e9, kRim, 1e-6);
        const int top = faceNear(r.body, r.at({20, 15, 20})), outer = faceNear(r.body, r.at({20, 0, 10})),
                  inner = faceNear(r.body, r.at({20, 2, 12.5}));
        const int edge = commonEdge(top, c.inner ? inner : outer);
        ASSERT_NE(edge, 0);
        const std::vector<int> facesBefore = faces(r.body), edgesBefore = edges(r.body);
        std::vector<int> made;
        ASSERT_EQ(blend(r.body, {edge}, 0.002, c.bevelled, &made), 0);
        EXPECT_TRUE(valid(r.body));
        EXPECT_NEAR(amount(r.body) * 1e9, c.volume, 1e-6);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(faces(r.body).size(), facesBefore.size() + 1);
        for (int f : facesBefore) EXPECT_TRUE(alive(f)) << f;
        for (int e : edgesBefore) EXPECT_EQ(alive(e), e != edge) << e;
        // The top is one face round the pocket's three other sides now.
        EXPECT_NEAR(amount(top) * 1e6, c.top, 1e-6);
        EXPECT_EQ(list(PK_FACE_ask_loops, top).size(), 1u);
        // The blend meets the far wall along the whole pocket side, sharply.
        const int far = commonEdge(made[0], c.inner ? outer : inner);
        ASSERT_NE(far, 0);
        EXPECT_FALSE(smooth(far));
        EXPECT_EQ(smooth(commonEdge(made[0], c.inner ? inner : outer)), !c.bevelled);
        go(start);
    }
}

// A blend a hair or more wider than the rim is too large, and the rim stays as it was.
TEST_F(RimBlendTest, ABlendWiderThanTheRimIsTooLargeAndChangesNothing) {
    struct Case {
        const char* what;
        bool inner, bevelled;
        double size;  // metres
        int code;
    } cases[] = {
        {"fillet of the outer top edge at 2.01 mm", false, false, 0.00201, pkx::err::radius_too_large},
        {"fillet of the inner top edge at 2.001 mm", true, false, 0.002001, pkx::err::radius_too_large},
        {"chamfer of the outer top edge at 2.001 mm", false, true, 0.002001, pkx::err::chamfer_too_large},
        {"chamfer of the inner top edge at 2.01 mm", true, true, 0.00201, pkx::err::chamfer_too_large},
    };
    const Rim r = rim(square());
    const int top = faceNear(r.body, r.at({20, 15, 20}));
    const int outer = commonEdge(top, faceNear(r.body, r.at({20, 0, 10})));
    const int inner = commonEdge(top, faceNear(r.body, r.at({20, 2, 12.5})));
    const std::vector<int> before = faces(r.body);
    const double volume = amount(r.body);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int start = mark();
        const int edge = c.inner ? inner : outer;
        EXPECT_EQ(blend(r.body, {edge}, c.size, c.bevelled), c.code);
        EXPECT_TRUE(atMark());
        EXPECT_EQ(amount(r.body), volume);
        EXPECT_EQ(faces(r.body), before);
        EXPECT_TRUE(alive(edge));
        go(start);
    }
}

}  // namespace
}  // namespace kerneltest
