/*
 * Feeds the kernel lists of corners, three to a facet, and checks what repair and body making turn
 * them into. Most tests go through meshOf, then fixed, and several pass a repaired piece on to
 * PK_MESH_make_bodies; facet, face and edge counts show the structure, and volumes show size and
 * orientation. The last test uses no mesh: it checks the links between a part, its instances and
 * their assembly, and the order in which transforms combine.
 */
#include "tests/kernel/meshfixture.h"

#include <cmath>
#include <limits>

using kerneltest::MeshTest;
using zp::test::boxCorners;
using kerneltest::Corner;

namespace {

TEST_F(MeshTest, RepairSplitsPiecesMergesPositionsAndDropsBadFacets) {
    auto corners = boxCorners({0, 0, 0}, {0.01, 0.01, 0.01});
    const auto second = boxCorners({0.05, 0, 0}, {0.02, 0.01, 0.01});
    corners.insert(corners.end(), second.begin(), second.end());
    // A repeated facet, one without area and one with a NaN corner are all dropped.
    corners.insert(corners.end(), corners.begin(), corners.begin() + 3);
    // Three points on one line, so the facet has no area.
    corners.insert(corners.end(), {Corner{0, 0, 0}, Corner{0.005, 0, 0}, Corner{0.01, 0, 0}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    corners.insert(corners.end(), {Corner{nan, 0, 0}, Corner{0.3, 0, 0}, Corner{0.3, 0.1, 0}});

    // Nine corners a block makes three facets a block, so the 81 corners arrive in nine blocks and
    // no facet is split between two.
    const int mesh = meshOf(corners, 9);
    // Creation keeps everything: 12 facets for each box and the three bad ones. Only the repair
    // drops facets.
    EXPECT_EQ(facetCount(mesh), 27);
    const auto pieces = fixed(mesh);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(facetCount(pieces[0]), 12);
    EXPECT_EQ(facetCount(pieces[1]), 12);
    EXPECT_NEAR(signedVolume(pieces[0]), 1e-6, 1e-12);
    EXPECT_NEAR(signedVolume(pieces[1]), 2e-6, 1e-12);
    int meshClass = 0;
    EXPECT_EQ(PK_ENTITY_ask_class(pieces[0], &meshClass), 0);
    EXPECT_EQ(meshClass, pkx::cls::mesh);
    // The repair leaves its input mesh alive, so it is deleted along with the two pieces.
    std::vector<int> all{mesh, pieces[0], pieces[1]};
    EXPECT_EQ(PK_ENTITY_delete(3, all.data()), 0);
}

TEST_F(MeshTest, RepairTurnsFlippedAndInsideOutFacetsOutwards) {
    auto corners = boxCorners({0, 0, 0}, {0.01, 0.01, 0.01});
    // Swapping two corners of the second facet reverses the way it faces.
    std::swap(corners[3], corners[4]);  // one facet turned
    const auto pieces = fixed(meshOf(corners));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(signedVolume(pieces[0]), 1e-6, 1e-12);

    // This works on the list already changed above, so the second facet returns to its first order
    // while the other eleven now face inwards.
    for (size_t i = 0; i < corners.size(); i += 3) std::swap(corners[i], corners[i + 1]);  // all turned
    const auto inverted = fixed(meshOf(corners));
    ASSERT_EQ(inverted.size(), 1u);
    EXPECT_NEAR(signedVolume(inverted[0]), 1e-6, 1e-12);
}

TEST_F(MeshTest, CubesTouchingAtACornerAreTwoClosedPieces) {
    auto corners = boxCorners({0, 0, 0}, {0.01, 0.01, 0.01});
    // Starts at the far corner of the first cube, so the two share one position and no edge. That
    // must not join them into one piece.
    const auto second = boxCorners({0.01, 0.01, 0.01}, {0.01, 0.01, 0.01});
    corners.insert(corners.end(), second.begin(), second.end());
    const auto pieces = fixed(meshOf(corners));
    ASSERT_EQ(pieces.size(), 2u);
    for (int piece : pieces) {
        int n = 0;
        int* made = nullptr;
        ASSERT_EQ(PK_MESH_make_bodies(piece, nullptr, &n, &made), 0);
        EXPECT_NEAR(volume(made[0]), 1e-6, 1e-12);
        // The two triangles on each side merge, so 12 facets give 6 faces.
        EXPECT_EQ(faces(made[0]).size(), 6u);
        PK_MEMORY_free(made);
    }
}

TEST_F(MeshTest, AnEmptyListMakesAnEmptyMeshThatRepairsToNothing) {
    const std::vector<Corner> none;
    // The source still hands over one block, with no positions, and reports that it is done.
    const int mesh = meshOf(none);
    EXPECT_EQ(facetCount(mesh), 0);
    EXPECT_TRUE(fixed(mesh).empty());
}

TEST_F(MeshTest, CubeMeshBecomesASolidOfSixPlanarFacesWithSharedEdges) {
    const auto pieces = fixed(meshOf(boxCorners({0, 0, 0}, {0.01, 0.02, 0.03})));
    ASSERT_EQ(pieces.size(), 1u);
    int n = 0;
    int* made = nullptr;
    ASSERT_EQ(PK_MESH_make_bodies(pieces[0], nullptr, &n, &made), 0);
    ASSERT_EQ(n, 1);
    const int body = made[0];
    PK_MEMORY_free(made);
    EXPECT_EQ(faces(body).size(), 6u);
    // Six faces of four sides would have 24 edges if none were shared; each edge serves two faces.
    EXPECT_EQ(edges(body).size(), 12u);
    EXPECT_NEAR(volume(body), 6e-6, 1e-12);
    int type = 0;
    EXPECT_EQ(PK_BODY_ask_type(body, &type), 0);
    EXPECT_EQ(type, PK_BODY_type_solid_c);
    int category = 0, unused = 0;
    EXPECT_EQ(PK_TOPOL_categorise_geom(body, nullptr, &category, &unused), 0);
    EXPECT_EQ(category, pkx::token::category_facet);
}

TEST_F(MeshTest, CoplanarFacetsAroundAHoleBecomeOneFaceWithAnInnerLoop) {
    // A plate with a square through hole: top and bottom as eight grid squares each
    // around the hole, four outer walls and four hole walls.
    auto corners = std::vector<Corner>{};
    // Splits along the diagonal from a to c. Both triangles keep the turning direction of a, b, c,
    // d, so the caller's order decides which way the quad faces.
    auto quad = [&](Corner a, Corner b, Corner c, Corner d) {
        for (Corner p : {a, b, c, a, c, d}) corners.push_back(p);
    };
    const double o = 0.03, i0 = 0.01, i1 = 0.02, h = 0.005;
    const double xs[4] = {0, i0, i1, o};
    for (int cx = 0; cx < 3; ++cx)
        for (int cy = 0; cy < 3; ++cy) {
            // The middle cell is the hole.
            if (cx == 1 && cy == 1) continue;
            const double x0 = xs[cx], x1 = xs[cx + 1], y0 = xs[cy], y1 = xs[cy + 1];
            quad({x0, y0, h}, {x1, y0, h}, {x1, y1, h}, {x0, y1, h});
            // The opposite order to the top, so that these facets face down.
            quad({x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0});
        }
    // Walls run anticlockwise seen from outside the solid.
    auto wall = [&](Corner a, Corner b) { quad(a, b, {b[0], b[1], h}, {a[0], a[1], h}); };
    // The outer walls are cut at the same grid lines as the top and bottom, so each wall edge
    // matches the edge of one grid square.
    for (int k = 0; k < 3; ++k) {
        wall({xs[k], 0, 0}, {xs[k + 1], 0, 0});
        wall({o, xs[k], 0}, {o, xs[k + 1], 0});
        wall({xs[k + 1], o, 0}, {xs[k], o, 0});
        wall({0, xs[k + 1], 0}, {0, xs[k], 0});
    }
    // These run clockwise seen from above, against the outer walls, so that they face into the
    // hole and away from the material.
    wall({i0, i0, 0}, {i0, i1, 0});
    wall({i0, i1, 0}, {i1, i1, 0});
    wall({i1, i1, 0}, {i1, i0, 0});
    wall({i1, i0, 0}, {i0, i0, 0});
    const auto pieces = fixed(meshOf(corners));
    ASSERT_EQ(pieces.size(), 1u);
    int n = 0;
    int* made = nullptr;
    ASSERT_EQ(PK_MESH_make_bodies(pieces[0], nullptr, &n, &made), 0);
    const int body = made[0];
    PK_MEMORY_free(made);
    EXPECT_EQ(faces(body).size(), 10u) << "top, bottom, four outer and four hole walls";
    // The eight walls have one loop each, and top and bottom two each: 8 + 4 = 12.
    EXPECT_EQ(list(PK_BODY_ask_loops, body).size(), 12u) << "top and bottom each have a hole loop";
    // (0.0009 - 0.0001) * 0.005 = 4e-6.
    EXPECT_NEAR(volume(body), (o * o - (i1 - i0) * (i1 - i0)) * h, 1e-12);
    bool checked = false;
    EXPECT_EQ(PK_BODY_is_disjoint(body, &checked, &n), 0);
    EXPECT_FALSE(checked);
}

TEST_F(MeshTest, AnOpenMeshIsNotMadeIntoASolid) {
    auto corners = boxCorners({0, 0, 0}, {0.01, 0.01, 0.01});
    // Six corners are two triangles. The repair still returns the open box as a piece; it is the
    // body making that refuses.
    corners.resize(corners.size() - 6);  // one side missing
    const auto pieces = fixed(meshOf(corners));
    ASSERT_EQ(pieces.size(), 1u);
    const auto before = bodies();
    int n = 0;
    int* made = nullptr;
    EXPECT_NE(PK_MESH_make_bodies(pieces[0], nullptr, &n, &made), 0);
    // The refused call must leave no half-made body behind.
    EXPECT_EQ(bodies(), before);
}

TEST_F(MeshTest, AssembliesListInstancesAndComposeTransformsInOrder) {
    const int part = box(0.01, 0.01, 0.01);
    int assembly = 0, shift = 0, turn = 0;
    ASSERT_EQ(PKX_ASSEMBLY_create_empty(&assembly), 0);
    const double by[3] = {1, 0, 0};
    ASSERT_EQ(PK_TRANSF_create_translation(by, &shift), 0);
    pkx::TransfSf quarter;  // a quarter turn about z
    // The first column is (0, 1), so the x axis turns onto the y axis.
    quarter.matrix[0][0] = 0, quarter.matrix[0][1] = -1, quarter.matrix[1][0] = 1, quarter.matrix[1][1] = 0;
    ASSERT_EQ(PK_TRANSF_create(&quarter, &turn), 0);
    int first = 0, second = 0;
    ASSERT_EQ(PKX_INSTANCE_create(assembly, part, shift, &first), 0);
    // Transform 0 is accepted and gives an instance without one.
    ASSERT_EQ(PKX_INSTANCE_create(assembly, part, 0, &second), 0);
    EXPECT_EQ(list(PK_ASSEMBLY_ask_instances, assembly), (std::vector<int>{first, second}));
    EXPECT_EQ(list(PK_PART_ask_ref_instances, part), (std::vector<int>{first, second}));
    pkx::InstanceSf sf;
    ASSERT_EQ(PK_INSTANCE_ask(first, &sf), 0);
    EXPECT_EQ(sf.assembly, assembly);
    EXPECT_EQ(sf.part, part);
    EXPECT_EQ(sf.transf, shift);

    int composed = 0;
    ASSERT_EQ(PK_TRANSF_transform(shift, turn, &composed), 0);
    pkx::TransfSf m;
    ASSERT_EQ(PKX_TRANSF_ask(composed, &m), 0);
    // Shift first, then turn: (1, 0, 0) goes to (0, 1, 0).
    EXPECT_NEAR(m.matrix[0][3], 0, 1e-12);
    // Turning first and shifting afterwards would leave the translation at (1, 0, 0), so these two
    // checks tell the orders apart.
    EXPECT_NEAR(m.matrix[1][3], 1, 1e-12);

    ASSERT_EQ(PK_ENTITY_delete(1, &first), 0);
    EXPECT_EQ(list(PK_ASSEMBLY_ask_instances, assembly), (std::vector<int>{second}));
    ASSERT_EQ(PK_ENTITY_delete(1, &assembly), 0);
    bool live = true;
    EXPECT_EQ(PK_ENTITY_is(second, &live), 0);
    EXPECT_FALSE(live) << "an assembly takes its instances with it";
    EXPECT_TRUE(list(PK_PART_ask_ref_instances, part).empty());
}

}  // namespace
