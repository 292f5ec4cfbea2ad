// Hollowing an ordinary modelled part: a 10 mm block with one rounded vertical edge
// and the edges of one face bevelled, opened on a side. Wherever OCCT's own
// thick-solid maker hollows the same shape, the layer hollows it too, to the same volume;
// where it does not, the layer's shell has the exact cavity.
#include "kernel/bodytopology.h"
#include "kernel/session.h"
#include "tests/kernel/editfixture.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <GProp_GProps.hxx>
#include <gp_Pln.hxx>

#include <numbers>
#include <optional>
#include <tuple>

namespace kerneltest {
namespace {

class HollowTest : public EditTest {
protected:
    static void blend(int body, std::vector<int> edges, double size, bool chamfer) {
        int n = 0, *out = nullptr;
        ASSERT_EQ(chamfer ? PK_EDGE_set_blend_chamfer(int(edges.size()), edges.data(), size, size, nullptr, nullptr, &n,
                                                      &out)
                          : PK_EDGE_set_blend_constant(int(edges.size()), edges.data(), size, nullptr, &n, &out),
                  0);
        PK_MEMORY_free(out);
        int n_faces = 0, fault = 0, *blendFaces = nullptr;
        pkx::BlendInfo* infos = nullptr;
        ASSERT_EQ(PK_BODY_fix_blends(body, nullptr, &n_faces, &blendFaces, &infos, &fault), 0);
        EXPECT_EQ(fault, pkx::token::fix_blends_ok);
        PK_MEMORY_free(blendFaces);
        PK_MEMORY_free(infos);
    }
    // OCCT's maker straight on the body's shape (millimetres inside), walls inwards, in
    // either of its modes; the volume in cubic metres when one gives a valid solid.
    static std::optional<double> occtHollowVolume(int body, int openFace, double thickness) {
        const TopoDS_Shape shape = mk::Session::get().resolve(body)->top->topo->shape;
        TopTools_ListOfShape open;
        open.Append(mk::faceShape(*mk::Session::get().resolve(openFace)));
        for (bool intersectAll : {false, true}) {
            try {
                BRepOffsetAPI_MakeThickSolid thick;
                thick.MakeThickSolidByJoin(shape, open, -thickness * 1000, 1e-5, BRepOffset_Skin, intersectAll,
                                           Standard_False, GeomAbs_Arc);
                if (!thick.IsDone() || !BRepCheck_Analyzer(thick.Shape()).IsValid()) continue;
                GProp_GProps props;
                BRepGProp::VolumeProperties(thick.Shape(), props);
                return props.Mass() * 1e-9;
            } catch (const Standard_Failure&) {
            }
        }
        return std::nullopt;
    }
};

TEST_F(HollowTest, ARoundedAndBevelledBlockHollowsWhereverOcctCan) {
    struct Case {
        const char* bevelled;
        Point near;
    } cases[] = {{"the open side", {0.005, 0, 0.005}}, {"the top, which meets the round", {0.005, 0.005, 0.01}}};
    int madeByOcct = 0;
    for (const Case& c : cases)
        for (double thickness : {0.0002, 0.0005, 0.001}) {
            SCOPED_TRACE(std::string(c.bevelled) + " " + std::to_string(thickness));
            const int start = mark();
            const int block = box(0.01, 0.01, 0.01);
            const int right = faceNear(block, {0.01, 0.005, 0.005});
            const int back = faceNear(block, {0.005, 0.01, 0.005});
            const int front = faceNear(block, {0.005, 0, 0.005});
            blend(block, {commonEdge(right, back)}, 0.001, false);
            blend(block, faceEdges(faceNear(block, c.near)), 0.0005, true);
            const std::optional<double> expected = occtHollowVolume(block, front, thickness);
            if (expected) {
                ++madeByOcct;
                ASSERT_EQ(hollow(block, {front}, thickness), 0);
                EXPECT_NEAR(amount(block), *expected, 1e-12);
                EXPECT_TRUE(valid(block));
            } else {
                // Walls as thick as the round: the inner corner comes out sharp, the bevels
                // that border the opening keep a leg of the bevel plus the wall's inset
                // and the others vanish inside.
                ASSERT_EQ(thickness, 0.001);
                const bool bevelledOpen = c.near[1] == 0;
                const double leg = 0.5 + (std::numbers::sqrt2 - 1), inner = 8;  // millimetres
                const double bevels = bevelledOpen ? 4 * leg * leg / 2 * inner - 4 * leg * leg * leg / 3
                                                   : leg * leg / 2 * inner;
                const double cavity = inner * 9 * inner - bevels, solid = amount(block) * 1e9;
                ASSERT_EQ(hollow(block, {front}, thickness), 0);
                EXPECT_NEAR(solid - amount(block) * 1e9, cavity, cavity * 1e-6);
                EXPECT_TRUE(valid(block));
            }
            go(start);
        }
    EXPECT_EQ(madeByOcct, 4) << "OCCT's maker alone cannot make walls as thick as the round";
}


// A 20 x 10 x 20 mm bracket block with its back right vertical edge rounded at 2 mm,
// hollowed through its front or its right side (the side the round meets). Walls as
// thick as the round or a little thicker leave the inner corner sharp; thinner ones
// leave an inner round of the difference.
TEST_F(HollowTest, WallsAsThickAsTheRoundOrThickerGiveTheExactShell) {
    constexpr double radius = 2, cornerLoss = 1 - std::numbers::pi / 4;  // millimetres
    struct Case {
        const char* open;
        double thickness;
        double cavity;  // cubic millimetres
        int faces;
    } cases[] = {
        {"front", 2.0, (20 - 4.0) * (20 - 4.0) * (10 - 2.0), 12},
        {"front", 2.2, (20 - 4.4) * (20 - 4.4) * (10 - 2.2), 12},
        {"front", 1.0, (20 - 2.0) * ((20 - 2.0) * (10 - 1.0) - cornerLoss * 1.0 * 1.0), 13},
        {"right", 2.0, (20 - 4.0) * (20 - 2.0) * (10 - 4.0), 12},
        {"right", 2.2, (20 - 4.4) * (20 - 2.2) * (10 - 4.4), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " " + std::to_string(c.thickness));
        const int start = mark();
        const int block = box(0.02, 0.01, 0.02);
        const int right = faceNear(block, {0.02, 0.005, 0.01});
        const int back = faceNear(block, {0.01, 0.01, 0.01});
        blend(block, {commonEdge(right, back)}, radius / 1000, false);
        const double solid = 20 * 10 * 20 - cornerLoss * radius * radius * 20;
        ASSERT_NEAR(amount(block) * 1e9, solid, solid * 1e-9);
        const int open = std::string(c.open) == "front" ? faceNear(block, {0.01, 0, 0.01})
                                                        : faceNear(block, {0.02, 0.004, 0.01});
        ASSERT_EQ(hollow(block, {open}, c.thickness / 1000), 0);
        EXPECT_NEAR(amount(block) * 1e9, solid - c.cavity, (solid - c.cavity) * 1e-6);
        EXPECT_EQ(faces(block).size(), size_t(c.faces));
        EXPECT_TRUE(alive(open)) << "the open face's rim keeps its tag, as where OCCT joins the walls";
        EXPECT_TRUE(valid(block));
        go(start);
    }
}

// The same bracket with the edges of its top also bevelled, the bevel running round the
// round as a cone. At walls as thick as the round or more the inner corner is sharp and
// the inner bevels vanish, all but the one under the open face's top edge, whose other
// side is not offset: the cavity is a box less that bevel's prism.
TEST_F(HollowTest, ABevelledBracketOpenBesideOrAwayFromItsRoundGivesTheExactShell) {
    constexpr double width = 20, depth = 10, height = 20, radius = 2;  // millimetres
    struct Case {
        const char* open;
        double bevel, thickness;
    } cases[] = {
        {"right", 1.0, 2.0}, {"right", 1.0, 2.2}, {"right", 0.5, 2.0}, {"right", 0.5, 2.2},
        {"front", 1.0, 2.0}, {"front", 0.5, 2.0}, {"front", 1.0, 2.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " bevel " + std::to_string(c.bevel) + " wall " +
                     std::to_string(c.thickness));
        const double t = c.thickness;
        ASSERT_GE(t, radius) << "the inner corner is sharp";
        ASSERT_GE(t, c.bevel / (2 - std::numbers::sqrt2)) << "the inner bevels away from the opening vanish";
        const int start = mark();
        const int block = box(0.02, 0.01, 0.02);
        const int right = faceNear(block, {0.02, 0.005, 0.01});
        const int back = faceNear(block, {0.01, 0.01, 0.01});
        blend(block, {commonEdge(right, back)}, radius / 1000, false);
        blend(block, faceEdges(faceNear(block, {0.01, 0.005, 0.02})), c.bevel / 1000, true);
        const bool atRight = std::string(c.open) == "right";
        const int open = atRight ? faceNear(block, {0.02, 0.004, 0.01}) : faceNear(block, {0.01, 0, 0.01});
        // The bevel under the open face's top edge: one side offset by the wall, the other not.
        const double leg = c.bevel + t * (std::numbers::sqrt2 - 1);
        const double along = atRight ? depth - 2 * t : width - 2 * t;
        const double section = atRight ? (width - t) * (depth - 2 * t) : (width - 2 * t) * (depth - t);
        const double cavity = section * (height - 2 * t) - leg * leg / 2 * along;
        const double solid = amount(block) * 1e9;
        ASSERT_EQ(hollow(block, {open}, t / 1000), 0);
        EXPECT_NEAR(solid - amount(block) * 1e9, cavity, cavity * 1e-6);
        EXPECT_EQ(faces(block).size(), 18u) << "12 outside with the open face's rim, 6 inside";
        EXPECT_TRUE(alive(open));
        EXPECT_TRUE(valid(block));
        go(start);
    }
}

// Bevels wide enough to stay inside as well: the cavity is the box the walls leave less
// what lies beyond each bevel's plane moved in by the wall, measured here by exact
// booleans of half-spaces; the bevels meet in sharp mitres where the cone went.
TEST_F(HollowTest, ABevelledBracketWhoseInnerBevelsStayGivesTheExactShell) {
    constexpr double width = 20, depth = 10, height = 20;  // millimetres
    struct Case {
        const char* open;
        double bevel, thickness;
        int faces;
    } cases[] = {
        {"right", 1.5, 2.0, 21}, {"right", 1.5, 2.2, 21}, {"right", 1.2, 2.0, 21},
        {"front", 1.5, 2.0, 21}, {"right", 1.0, 3.0, 18}, {"front", 1.5, 2.2, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " bevel " + std::to_string(c.bevel) + " wall " +
                     std::to_string(c.thickness));
        const double t = c.thickness, d = c.bevel;
        const int start = mark();
        const int block = box(0.02, 0.01, 0.02);
        const int right = faceNear(block, {0.02, 0.005, 0.01});
        const int back = faceNear(block, {0.01, 0.01, 0.01});
        blend(block, {commonEdge(right, back)}, 0.002, false);
        blend(block, faceEdges(faceNear(block, {0.01, 0.005, 0.02})), d / 1000, true);
        const bool atRight = std::string(c.open) == "right";
        const int open = atRight ? faceNear(block, {0.02, 0.004, 0.01}) : faceNear(block, {0.01, 0, 0.01});
        TopoDS_Shape cavity = BRepPrimAPI_MakeBox(gp_Pnt(t, atRight ? t : 0, t),
                                                  gp_Pnt(atRight ? width : width - t, depth - t, height - t))
                                  .Shape();
        // Each bevel's plane n.p = c with n = (a, b, 1) / sqrt 2, moved in by the wall.
        for (auto [a, b, c0] : {std::tuple{1.0, 0.0, width + height - d}, {-1.0, 0.0, height - d},
                                {0.0, 1.0, depth + height - d}, {0.0, -1.0, height - d}}) {
            const gp_Dir n(a, b, 1);
            const double offset = c0 / std::numbers::sqrt2 - t;
            const gp_Pnt on = gp_Pnt(0, 0, 0).Translated(gp_Vec(n) * offset);
            const TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(on, n), -100, 100, -100, 100).Face();
            const TopoDS_Shape inside = BRepPrimAPI_MakeHalfSpace(plane, on.Translated(-gp_Vec(n))).Solid();
            cavity = BRepAlgoAPI_Common(cavity, inside).Shape();
        }
        GProp_GProps props;
        BRepGProp::VolumeProperties(cavity, props);
        const double solid = amount(block) * 1e9;
        ASSERT_EQ(hollow(block, {open}, t / 1000), 0);
        EXPECT_NEAR(solid - amount(block) * 1e9, props.Mass(), props.Mass() * 1e-6);
        EXPECT_EQ(faces(block).size(), size_t(c.faces));
        EXPECT_TRUE(valid(block));
        go(start);
    }
}

// Opened beside the round, a wall thinner than the round has no shell: the round's inner
// offset ends parallel to the open face, short of it, and no wall reaches the opening.
TEST_F(HollowTest, ABevelledBracketOpenBesideItsRoundRefusesWallsThinnerThanTheRound) {
    for (double thickness : {0.0005, 0.001}) {
        SCOPED_TRACE(thickness);
        const int start = mark();
        const int block = box(0.02, 0.01, 0.02);
        const int right = faceNear(block, {0.02, 0.005, 0.01});
        const int back = faceNear(block, {0.01, 0.01, 0.01});
        blend(block, {commonEdge(right, back)}, 0.002, false);
        blend(block, faceEdges(faceNear(block, {0.01, 0.005, 0.02})), 0.001, true);
        const int open = faceNear(block, {0.02, 0.004, 0.01});
        const double before = amount(block);
        const size_t faceCount = faces(block).size();
        EXPECT_NE(hollow(block, {open}, thickness), 0);
        EXPECT_DOUBLE_EQ(amount(block), before);
        EXPECT_EQ(faces(block).size(), faceCount);
        EXPECT_TRUE(alive(open));
        go(start);
    }
}

// Where no way gives the shell the call still refuses and leaves the body as it was.
TEST_F(HollowTest, AWallThickerThanThePartIsStillRefusedWithTheBodyUnchanged) {
    const int block = box(0.02, 0.01, 0.02);
    const int right = faceNear(block, {0.02, 0.005, 0.01});
    const int back = faceNear(block, {0.01, 0.01, 0.01});
    blend(block, {commonEdge(right, back)}, 0.002, false);
    const double before = amount(block);
    const int front = faceNear(block, {0.01, 0, 0.01});
    EXPECT_NE(hollow(block, {front}, 0.011), 0);
    EXPECT_DOUBLE_EQ(amount(block), before);
    EXPECT_TRUE(alive(front));
}

}  // namespace
}  // namespace kerneltest
