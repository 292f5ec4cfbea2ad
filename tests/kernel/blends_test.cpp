// Fillets and chamfers: identity kept through the fix and through marks, blends that
// do not fit told apart, blends of several sizes made together, chamfers of two
// distances, tangent chains, recognition of blend chains, radius changes and removal
// of blends.
#include "tests/kernel/editfixture.h"
#include "tests/support/occtreference.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Ax2.hxx>

#include <numbers>

namespace kerneltest {
namespace {

constexpr double kPi = std::numbers::pi;
namespace occt = ::test::occt;

class BlendTest : public EditTest {
protected:
    // A 100 x 80 x 50 mm box and its vertical edge at x = 0, y = 0.
    int block = 0, edge = 0;
    void SetUp() override {
        EditTest::SetUp();
        block = box(0.1, 0.08, 0.05);
        edge = commonEdge(faceNear(block, {0, 0.04, 0.025}), faceNear(block, {0.05, 0, 0.025}));
        ASSERT_NE(edge, 0);
    }
    // Sets and fixes the blend; the blend faces, or the set call's error code.
    static std::pair<int, std::vector<int>> blend(int body, std::vector<int> edges, double size, bool chamfer = false,
                                                  int* n_blended = nullptr) {
        int n = 0, *out = nullptr;
        const int code =
            chamfer ? PK_EDGE_set_blend_chamfer(int(edges.size()), edges.data(), size, size, nullptr, nullptr, &n, &out)
                    : PK_EDGE_set_blend_constant(int(edges.size()), edges.data(), size, nullptr, &n, &out);
        PK_MEMORY_free(out);
        if (n_blended) *n_blended = n;
        if (code != 0) return {code, {}};
        int n_faces = 0, fault = 0, *blendFaces = nullptr;
        pkx::BlendInfo* infos = nullptr;
        EXPECT_EQ(PK_BODY_fix_blends(body, nullptr, &n_faces, &blendFaces, &infos, &fault), 0);
        EXPECT_EQ(fault, pkx::token::fix_blends_ok);
        std::vector<int> made(blendFaces, blendFaces + n_faces);
        PK_MEMORY_free(blendFaces);
        PK_MEMORY_free(infos);
        return {0, made};
    }
    // Sets a blend without fixing it; the set call's error code.
    static int set(std::vector<int> edges, double size, bool chamfer = false) {
        int n = 0, *out = nullptr;
        const int code =
            chamfer ? PK_EDGE_set_blend_chamfer(int(edges.size()), edges.data(), size, size, nullptr, nullptr, &n, &out)
                    : PK_EDGE_set_blend_constant(int(edges.size()), edges.data(), size, nullptr, &n, &out);
        PK_MEMORY_free(out);
        return code;
    }
    // Fixes the blends set on the body; the call's error code, the blend faces and their infos.
    static int fix(int body, std::vector<int>* made = nullptr, std::vector<pkx::BlendInfo>* infos = nullptr) {
        int n_faces = 0, fault = 0, *blendFaces = nullptr;
        pkx::BlendInfo* info = nullptr;
        const int code = PK_BODY_fix_blends(body, nullptr, &n_faces, &blendFaces, &info, &fault);
        EXPECT_EQ(fault == pkx::token::fix_blends_ok, code == 0);
        if (made) made->assign(blendFaces, blendFaces + n_faces);
        if (infos && info) infos->assign(info, info + n_faces);
        PK_MEMORY_free(blendFaces);
        PK_MEMORY_free(info);
        return code;
    }
    // The body's edge whose middle is nearest the point.
    static int edgeNear(int body, Point p) {
        int best = 0;
        for (int e : edges(body))
            if (!best || distance(edgeMiddle(e), p) < distance(edgeMiddle(best), p)) best = e;
        return best;
    }
    struct Chain {
        std::vector<int> faces;
        double radius = 0;
    };
    static std::vector<Chain> identify(std::vector<int> faces, int which = pkx::token::identify_chains) {
        pkx::IdentifyBlendsOptions options;
        options.which = which;
        pkx::BlendIdentification result;
        EXPECT_EQ(PK_FACE_identify_blends_2(int(faces.size()), faces.data(), &options, &result), 0);
        std::vector<Chain> out;
        for (int i = 0; i < result.n_blends; ++i)
            out.push_back({{result.blends[i].faces, result.blends[i].faces + result.blends[i].n_faces},
                           result.blends[i].doubles[0]});
        PK_FACE_identify_blends_2_r_f(&result);
        return out;
    }
    static int changeRadius(std::vector<int> faces, double radius) {
        std::vector<int> index(faces.size(), 0);
        pkx::FaceChange change;
        change.radius = radius;
        PK_TOPOL_local_r_t local;
        const int code = PK_FACE_change(int(faces.size()), faces.data(), index.data(), 1, &change, nullptr, nullptr,
                                        &local, 1e-8);
        PK_TOPOL_local_r_f(&local);
        return code;
    }
};

TEST_F(BlendTest, AFilletKeepsEveryFaceTagAndMarksRestoreBothStates) {
    const std::vector<int> before = faces(block), edgesBefore = edges(block);
    const int start = mark();
    const auto [code, made] = blend(block, {edge}, 0.01);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(made.size(), 1u);
    const std::vector<int> after = faces(block);
    EXPECT_EQ(after.size(), 7u);
    for (int f : before) EXPECT_TRUE(std::count(after.begin(), after.end(), f)) << f;
    // Every edge but the rounded one keeps its tag, those the fillet left alone too.
    for (int e : edgesBefore) EXPECT_EQ(alive(e), e != edge) << e;
    EXPECT_NEAR(amount(block), 0.1 * 0.08 * 0.05 - (1 - kPi / 4) * 0.01 * 0.01 * 0.05, 1e-12);
    EXPECT_TRUE(valid(block));
    // The fillet meets its two box faces smoothly and the end faces sharply.
    int smoothEdges = 0;
    for (int e : faceEdges(made[0])) {
        bool smooth = false;
        ASSERT_EQ(PK_EDGE_is_smooth(e, 0.08, &smooth), 0);
        smoothEdges += smooth;
    }
    EXPECT_EQ(smoothEdges, 2);
    const int done = mark();

    go(start);
    EXPECT_EQ(faces(block), before);
    EXPECT_FALSE(alive(made[0]));
    go(done);
    EXPECT_EQ(faces(block), after);
    EXPECT_TRUE(alive(made[0]));
}

TEST_F(BlendTest, BlendsThatDoNotFitAreToldApartAndChangeNothing) {
    // A 60 mm fillet on an edge of the 50 mm side of the block cannot fit.
    const int big = block;
    const int bigEdge = commonEdge(faceNear(big, {0.05, 0.04, 0.05}), faceNear(big, {0.05, 0, 0.025}));
    const int small = box(0.05, 0.05, 0.05, 2.0);
    const int smallEdge = commonEdge(faceNear(small, {2.0, 2.025, 2.025}), faceNear(small, {2.025, 2.0, 2.025}));
    struct Case {
        const char* what;
        int body, edge;
        double size;
        bool chamfer;
        int code;
    } cases[] = {
        {"fillet of 60 mm along a 50 mm side", big, bigEdge, 0.06, false, pkx::err::radius_too_large},
        {"chamfer of 60 mm on a 50 mm box", small, smallEdge, 0.06, true, pkx::err::chamfer_too_large},
        {"fillet of 99999 mm, far beyond the body", big, bigEdge, 99.999, false, pkx::err::radius_too_large},
        {"chamfer of 99999 mm, far beyond the body", small, smallEdge, 99.999, true, pkx::err::chamfer_too_large},
        {"fillet below the tolerance", big, bigEdge, 5e-9, false, pkx::err::bad_argument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mark();
        const double volume = amount(c.body);
        EXPECT_EQ(blend(c.body, {c.edge}, c.size, c.chamfer).first, c.code);
        EXPECT_TRUE(atMark());
        EXPECT_EQ(amount(c.body), volume);
    }
}

// OCCT makes some fillets without complaint that are no valid solid: every edge of a
// block with a step lower than the radius is one. The set goes through; the fix
// finds the fault and refuses, leaving the block as it was.
TEST_F(BlendTest, AFilletOcctMakesInvalidIsRefusedAndChangesNothing) {
    // 20 x 10 x 10 mm with its upper half 0.3 mm lower.
    const int body = box(0.02, 0.01, 0.01);
    cutBox(body, {0.01, -0.001, 0.0097}, {0.011, 0.012, 0.002});
    ASSERT_TRUE(valid(body));
    {
        // The same step filleted by OCCT alone.
        const TopoDS_Shape step = BRepAlgoAPI_Cut(occt::box(0.02, 0.01, 0.01),
                                                  BRepPrimAPI_MakeBox(gp_Pnt(10, -1, 9.7), gp_Pnt(21, 11, 11)).Shape())
                                      .Shape();
        BRepFilletAPI_MakeFillet fillet(step);
        for (TopExp_Explorer it(step, TopAbs_EDGE); it.More(); it.Next()) fillet.Add(0.2, TopoDS::Edge(it.Current()));
        fillet.Build();
        ASSERT_TRUE(fillet.IsDone());
        ASSERT_FALSE(occt::valid(fillet.Shape())) << "OCCT now makes this fillet valid: the test needs another case";
    }
    const double volume = amount(body);
    const size_t faceCount = faces(body).size();
    ASSERT_EQ(set(edges(body), 0.0002), 0);
    EXPECT_NE(fix(body), 0);
    EXPECT_EQ(amount(body), volume);
    EXPECT_EQ(faces(body).size(), faceCount);
    EXPECT_TRUE(valid(body));
}

// Each set call names edges at one radius; the fix makes every set's fillet in one
// go, as OCCT does when one fillet is given all the edges with their radii.
TEST_F(BlendTest, FilletsOfSeveralRadiiSetOneAfterAnotherAreMadeTogether) {
    using Sets = std::vector<std::vector<std::pair<Point, double>>>;  // per set call: edge middles, radius
    auto edgesAlong = [](int axis, double side, double radius) {
        std::vector<std::pair<Point, double>> out;
        for (double a : {0.0, side})
            for (double b : {0.0, side}) {
                Point p{};
                p[size_t(axis)] = side / 2;
                p[size_t((axis + 1) % 3)] = a;
                p[size_t((axis + 2) % 3)] = b;
                out.push_back({p, radius});
            }
        return out;
    };
    struct Case {
        const char* what;
        double side;
        Sets sets;
        int faces;  // of the result
    } cases[] = {
        {"2, 3 and 4 mm at one corner of a 30 mm box",
         0.03,
         {{{{0.015, 0, 0}, 0.002}}, {{{0, 0.015, 0}, 0.003}}, {{{0, 0, 0.015}, 0.004}}},
         10},
        {"the twelve edges of a box in three radii by direction",
         0.05,
         {edgesAlong(0, 0.05, 0.002), edgesAlong(1, 0.05, 0.003), edgesAlong(2, 0.05, 0.004)},
         26},
        {"an edge set again takes the later radius", 0.03, {{{{0.015, 0, 0}, 0.002}}, {{{0.015, 0, 0}, 0.005}}}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int body = box(c.side, c.side, c.side);
        std::vector<std::pair<Point, double>> all;
        for (const auto& s : c.sets) {
            std::vector<int> tags;
            for (const auto& [at, radius] : s) tags.push_back(edgeNear(body, at));
            ASSERT_EQ(set(tags, s.front().second), 0);
            for (const auto& e : s) {
                // OCCT's fillet takes an edge once: the later radius stands.
                auto same = std::find_if(all.begin(), all.end(), [&](const auto& a) { return distance(a.first, e.first) < 1e-12; });
                if (same != all.end()) same->second = e.second;
                else all.push_back(e);
            }
        }
        std::vector<int> made;
        std::vector<pkx::BlendInfo> infos;
        ASSERT_EQ(fix(body, &made, &infos), 0);
        const TopoDS_Shape occtBox = occt::box(c.side, c.side, c.side);
        const std::optional<TopoDS_Shape> reference = occt::fillet(occtBox, all);
        ASSERT_TRUE(reference);
        ASSERT_TRUE(occt::valid(*reference));
        EXPECT_TRUE(valid(body));
        EXPECT_EQ(int(faces(body).size()), occt::faceCount(*reference));
        EXPECT_EQ(int(faces(body).size()), c.faces);
        EXPECT_NEAR(amount(body), occt::volume(*reference), 1e-6 * occt::volume(*reference));
        // Every fillet face carries its own set's radius.
        ASSERT_EQ(made.size(), infos.size());
        for (const auto& [at, radius] : all) {
            const int face = faceNear(body, at);
            auto it = std::find(made.begin(), made.end(), face);
            ASSERT_NE(it, made.end());
            const std::vector<Chain> found = identify({face}, pkx::token::identify_given);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_NEAR(found[0].radius, radius, 1e-12);
        }
    }
}

TEST_F(BlendTest, SetsMadeTogetherAreToldApartOnlyWhenTheyFailTogether) {
    const int body = box(0.03, 0.03, 0.03);
    const int x = edgeNear(body, {0.015, 0, 0}), y = edgeNear(body, {0, 0.015, 0}), z = edgeNear(body, {0, 0, 0.015});
    const double volume = amount(body);
    const int start = mark();
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> sets;
        int fixCode;
    } cases[] = {
        {"a later radius beyond the body", {{x, 0.002}, {y, 0.04}}, pkx::err::radius_too_large},
        {"every radius fits", {{x, 0.002}, {y, 0.003}, {z, 0.004}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        go(start);
        for (const auto& [edge, radius] : c.sets) ASSERT_EQ(set({edge}, radius), 0);
        EXPECT_EQ(fix(body), c.fixCode);
        if (c.fixCode) {
            EXPECT_EQ(amount(body), volume) << "a failed fix changes nothing";
        } else {
            EXPECT_TRUE(valid(body));
        }
    }
    // A fillet, then a chamfer on the far edge of the same face: each kind in turn.
    go(start);
    const int far = edgeNear(body, {0.015, 0.03, 0});
    ASSERT_EQ(set({x}, 0.003), 0);
    ASSERT_EQ(set({far}, 0.002, true), 0);
    std::vector<int> made;
    std::vector<pkx::BlendInfo> infos;
    ASSERT_EQ(fix(body, &made, &infos), 0);
    EXPECT_TRUE(valid(body));
    EXPECT_EQ(faces(body).size(), 8u);
    EXPECT_NEAR(amount(body), volume - (1 - kPi / 4) * 9e-6 * 0.03 - 0.5 * 4e-6 * 0.03, 1e-12);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].kind, 1);
    EXPECT_EQ(infos[1].kind, 2);
}

// Sets added after a mark and undone by going back to it take no part in the fix of
// the sets before the mark, nor in that of other sets added after it.
TEST_F(BlendTest, SetsUndoneByAMarkAreLeftOutOfLaterFixes) {
    const double side = 0.03;
    const int body = box(side, side, side);
    const Point x{0.015, 0, 0}, y{0, 0.015, 0}, z{0, 0, 0.015};
    ASSERT_EQ(set({edgeNear(body, x)}, 0.002), 0);
    ASSERT_EQ(set({edgeNear(body, y)}, 0.003), 0);
    const int twoSet = mark();
    const int zEdge = edgeNear(body, z);
    struct Case {
        const char* what;
        std::vector<double> before;  // z radii set, then undone by the mark, fixed or not
        bool fixBefore;
        std::optional<double> last;  // the z radius set before the fix
    } cases[] = {
        {"a third set fixed", {}, false, 0.004},
        {"a third set after one fixed and undone", {0.004}, true, 0.005},
        {"a third set after one set and undone", {0.005}, false, 0.004},
        {"no third set after one set and undone", {0.004}, false, std::nullopt},
        {"no third set after one fixed and undone", {0.004}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        go(twoSet);
        for (double r : c.before) ASSERT_EQ(set({zEdge}, r), 0);
        if (c.fixBefore) {
            ASSERT_EQ(fix(body), 0);
        }
        go(twoSet);
        if (c.last) {
            ASSERT_EQ(set({zEdge}, *c.last), 0);
        }
        ASSERT_EQ(fix(body), 0);
        std::vector<std::pair<Point, double>> radii{{x, 0.002}, {y, 0.003}};
        if (c.last) radii.push_back({z, *c.last});
        const std::optional<TopoDS_Shape> reference = occt::fillet(occt::box(side, side, side), radii);
        ASSERT_TRUE(reference);
        EXPECT_TRUE(valid(body));
        EXPECT_EQ(int(faces(body).size()), occt::faceCount(*reference));
        EXPECT_NEAR(amount(body), occt::volume(*reference), 1e-6 * occt::volume(*reference));
    }
}

// A chamfer of two distances measures the first on the given face (else on the
// edge's first face); a face away from the edge is refused.
TEST_F(BlendTest, AChamferOfTwoDistancesMeasuresTheFirstOnItsFace) {
    const int body = box(0.03, 0.03, 0.03);
    const int edge = edgeNear(body, {0.015, 0, 0});
    const int bottom = faceNear(body, {0.015, 0.015, 0}), front = faceNear(body, {0.015, 0, 0.015});
    const int top = faceNear(body, {0.015, 0.015, 0.03});
    const int start = mark();
    struct Case {
        const char* what;
        int face;
        Point cut;  // where the chamfer face meets the named face (y and z)
    } cases[] = {
        {"4 mm on the bottom face", bottom, {0.015, 0.004, 0}},
        {"4 mm on the front face", front, {0.015, 0, 0.004}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        go(start);
        int n = 0, *out = nullptr;
        ASSERT_EQ(PK_EDGE_set_blend_chamfer(1, &edge, 0.004, 0.001, &c.face, nullptr, &n, &out), 0);
        PK_MEMORY_free(out);
        std::vector<int> made;
        ASSERT_EQ(fix(body, &made), 0);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_TRUE(valid(body));
        EXPECT_NEAR(amount(body), 0.03 * 0.03 * 0.03 - 0.5 * 0.004 * 0.001 * 0.03, 1e-13);
        // Two of the chamfer face's corners lie 4 mm into the named face.
        int vertices = 0;
        for (int v : list(PK_FACE_ask_vertices, made[0])) {
            const Point p = vertexPoint(v);
            vertices += std::abs(p[1] - c.cut[1]) < 1e-9 && std::abs(p[2] - c.cut[2]) < 1e-9;
        }
        EXPECT_EQ(vertices, 2);
    }
    go(start);
    int n = 0, *out = nullptr;
    EXPECT_EQ(PK_EDGE_set_blend_chamfer(1, &edge, 0.004, 0.001, &top, nullptr, &n, &out), pkx::err::bad_argument);
    EXPECT_TRUE(atMark());
    // Without a face the distances go on the edge's first face: one of the two chamfers above.
    ASSERT_EQ(PK_EDGE_set_blend_chamfer(1, &edge, 0.004, 0.001, nullptr, nullptr, &n, &out), 0);
    PK_MEMORY_free(out);
    ASSERT_EQ(fix(body), 0);
    EXPECT_NEAR(amount(body), 0.03 * 0.03 * 0.03 - 0.5 * 0.004 * 0.001 * 0.03, 1e-13);
}

TEST_F(BlendTest, EveryEdgeOfABoxAtOneMillimetreGivesAValidBodyWithCornerPatches) {
    const auto [code, made] = blend(block, edges(block), 0.001);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(valid(block));
    EXPECT_EQ(faces(block).size(), 6u + 12u + 8u);
    EXPECT_EQ(made.size(), 20u);
}

TEST_F(BlendTest, OneEdgeOfATangentChainRoundsAndIdentifiesTheWholeChain) {
    // Round the four vertical edges: the top face's boundary becomes a tangent chain.
    std::vector<int> vertical;
    for (Point p : {Point{0, 0, 0.025}, Point{0.1, 0, 0.025}, Point{0.1, 0.08, 0.025}, Point{0, 0.08, 0.025}})
        for (int e : edges(block))
            if (distance(edgeMiddle(e), p) < 1e-6) vertical.push_back(e);
    ASSERT_EQ(vertical.size(), 4u);
    ASSERT_EQ(blend(block, vertical, 0.01).first, 0);
    const int top = faceNear(block, {0.05, 0.04, 0.05});
    const std::vector<int> rim = faceEdges(top);
    ASSERT_EQ(rim.size(), 8u);
    int n = 0, *g1 = nullptr;
    ASSERT_EQ(PK_EDGE_find_g1_edges(rim[0], nullptr, 1e-8, &n, &g1), 0);
    PK_MEMORY_free(g1);
    EXPECT_EQ(n, 7);

    int blended = 0;
    const auto [code, made] = blend(block, {rim[0]}, 0.002, false, &blended);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(blended, 8);
    EXPECT_TRUE(valid(block));
    const std::vector<Chain> chains = identify({made[0]});
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].faces.size(), 8u);
    EXPECT_NEAR(chains[0].radius, 0.002, 1e-12);
    // Given faces only: one face is a blend of one face; a plane is none.
    EXPECT_EQ(identify({made[0]}, pkx::token::identify_given)[0].faces.size(), 1u);
    EXPECT_TRUE(identify({top}).empty());
}

TEST_F(BlendTest, ARadiusChangeKeepsTheBlendFaceAndZeroRadiusDeletionRestoresTheBox) {
    const auto [code, made] = blend(block, {edge}, 0.01);
    ASSERT_EQ(code, 0);
    const std::vector<int> tags = faces(block);
    ASSERT_EQ(changeRadius(made, 0.005), 0);
    std::vector<int> now = faces(block), was = tags;
    std::sort(now.begin(), now.end());
    std::sort(was.begin(), was.end());
    EXPECT_EQ(now, was);
    EXPECT_NEAR(amount(block), 0.1 * 0.08 * 0.05 - (1 - kPi / 4) * 0.005 * 0.005 * 0.05, 1e-12);
    ASSERT_EQ(identify(made).size(), 1u);
    EXPECT_NEAR(identify(made)[0].radius, 0.005, 1e-12);
    EXPECT_TRUE(valid(block));

    int size = int(made.size());
    ASSERT_EQ(PK_FACE_delete_facesets(1, &size, made.data(), nullptr, nullptr), 0);
    EXPECT_NEAR(amount(block), 0.1 * 0.08 * 0.05, 1e-15);
    EXPECT_EQ(faces(block).size(), 6u);
    EXPECT_TRUE(valid(block));
}

TEST_F(BlendTest, ARadiusChangeOfAChainGivesEachFaceTagTheNewFaceNearestIt) {
    // The top rim after the four vertical edges are rounded: a chain of eight blend faces.
    std::vector<int> vertical;
    for (Point p : {Point{0, 0, 0.025}, Point{0.1, 0, 0.025}, Point{0.1, 0.08, 0.025}, Point{0, 0.08, 0.025}})
        for (int e : edges(block))
            if (distance(edgeMiddle(e), p) < 1e-6) vertical.push_back(e);
    ASSERT_EQ(blend(block, vertical, 0.01).first, 0);
    const std::vector<int> rim = faceEdges(faceNear(block, {0.05, 0.04, 0.05}));
    const auto [code, chain] = blend(block, {rim[0]}, 0.002);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(chain.size(), 8u);
    std::vector<Point> before(chain.size());
    for (size_t i = 0; i < chain.size(); ++i) amount(chain[i], &before[i]);
    const double volume = amount(block);

    ASSERT_EQ(changeRadius(chain, 0.003), 0);
    EXPECT_TRUE(valid(block));
    EXPECT_LT(amount(block), volume);
    for (size_t i = 0; i < chain.size(); ++i) {
        ASSERT_TRUE(alive(chain[i]));
        Point now;
        amount(chain[i], &now);
        // Nearer its own former place than any other face of the chain was.
        for (size_t j = 0; j < chain.size(); ++j) {
            if (j == i) continue;
            EXPECT_LT(distance(now, before[i]), distance(now, before[j])) << i << " " << j;
        }
    }
    const std::vector<Chain> found = identify({chain[0]});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].faces.size(), 8u);
    EXPECT_NEAR(found[0].radius, 0.003, 1e-12);
}

// Setback corners: the corner of three 10 mm rounds is opened into a hole bounded by
// six faces, reported after the blend faces with the number of rounds meeting there,
// and those faces cover back into a valid solid.
TEST_F(BlendTest, ASetbackCornerIsOpenedForTheCoverOfItsSixFaces) {
    const int start = mark();
    const int a = faceNear(block, {0, 0.04, 0.025}), b = faceNear(block, {0.05, 0, 0.025}),
              c = faceNear(block, {0.05, 0.04, 0});
    const std::vector<int> edges{commonEdge(a, b), commonEdge(b, c), commonEdge(a, c)};
    int n = 0, *ends = nullptr;
    int vertices[2] = {0, 0};
    ASSERT_EQ(PK_EDGE_ask_vertices(edges[0], vertices), 0);
    ASSERT_EQ(PK_EDGE_set_blend_constant(3, edges.data(), 0.01, nullptr, &n, &ends), 0);
    PK_MEMORY_free(ends);
    // The corner is the end the first two edges share.
    int other[2] = {0, 0};
    ASSERT_EQ(PK_EDGE_ask_vertices(edges[1], other), 0);
    const int corner = vertices[0] == other[0] || vertices[0] == other[1] ? vertices[0] : vertices[1];
    pkx::FixBlendsOptions options;
    options.vertex_token = pkx::token::setback_corners;
    options.n_vertices = 1;
    options.vertices = &corner;
    int n_faces = 0, fault = 0, *made = nullptr;
    pkx::BlendInfo* infos = nullptr;
    ASSERT_EQ(PK_BODY_fix_blends(block, &options, &n_faces, &made, &infos, &fault), 0);
    EXPECT_EQ(fault, pkx::token::fix_blends_ok);
    std::vector<int> around;
    for (int i = 0; i < n_faces; ++i)
        if (infos[i].corner >= 3) around.push_back(made[i]);
        else EXPECT_TRUE(around.empty()) << "the corner's faces come last";
    PK_MEMORY_free(made);
    PK_MEMORY_free(infos);
    ASSERT_EQ(around.size(), 6u);
    int type = 0;
    ASSERT_EQ(PK_BODY_ask_type(block, &type), 0);
    EXPECT_EQ(type, PK_BODY_type_sheet_c);
    pkx::TrackResults tracking;
    ASSERT_EQ(PK_FACE_cover(6, around.data(), nullptr, &tracking), 0);
    PK_ENTITY_track_r_f(&tracking);
    ASSERT_EQ(PK_BODY_ask_type(block, &type), 0);
    EXPECT_EQ(type, PK_BODY_type_solid_c);
    EXPECT_TRUE(valid(block));
    EXPECT_EQ(faces(block).size(), 10u);
    // Near the corner the rounds make when they meet, below the box.
    const double setBack = amount(block);
    const int opened = mark();
    go(start);
    ASSERT_EQ(blend(block, edges, 0.01).first, 0);
    const double round = amount(block);
    go(opened);
    EXPECT_NEAR(setBack, round, 2e-7);
    EXPECT_LT(setBack, 0.1 * 0.08 * 0.05);
}

}  // namespace
}  // namespace kerneltest
