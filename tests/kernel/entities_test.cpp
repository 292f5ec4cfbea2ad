// Entity classes, deletion, orphan geometry and the metre boundary.
#include "tests/kernel/kernelfixture.h"

#include <cmath>

using namespace kerneltest;

namespace {

// Checks the kernel's basic contract on tags, classes, units and errors, using small boxes, sheets
// and free geometry. The tests create entities, query them back through the C interface and
// compare codes and values. Lengths, areas and volumes at this interface are in metres. Each test
// builds what it needs on the fixture's partition, and failures are read from the returned error
// codes.
class EntitiesTest : public KernelTest {};

TEST_F(EntitiesTest, ClassesOfEveryKindAndDeadTags) {
    int body = box(0.1, 0.1, 0.1);
    int face = faces(body)[0], edge = edges(body)[0];
    int surf = 0;
    ASSERT_EQ(PK_FACE_ask_surf(face, &surf), 0);
    double p[3] = {1, 2, 3};
    int point = 0, transf = 0, plane = 0;
    ASSERT_EQ(PK_POINT_create(p, &point), 0);
    ASSERT_EQ(PK_TRANSF_create_translation(p, &transf), 0);
    pkx::PlaneSf sf;
    ASSERT_EQ(PK_PLANE_create(&sf, &plane), 0);
    // Pairs each tag with its expected class. The partition and a mark are included because they
    // are tags too and answer the same query as bodies and geometry.
    struct Case {
        int tag, cls;
    } cases[] = {{body, pkx::cls::body}, {face, pkx::cls::face},        {edge, pkx::cls::edge},
                 {surf, pkx::cls::plane}, {point, pkx::cls::point},     {transf, pkx::cls::transf},
                 {plane, pkx::cls::plane}, {partition, pkx::cls::partition}, {mark(), pkx::cls::pmark}};
    for (const Case& c : cases) {
        int cls = 0;
        EXPECT_EQ(PK_ENTITY_ask_class(c.tag, &cls), 0) << c.tag;
        EXPECT_EQ(cls, c.cls) << c.tag;
    }
    int part = -1;
    ASSERT_EQ(PK_SURF_ask_part(surf, &part), 0);
    EXPECT_EQ(part, body);
    // A surface in use by a face cannot be deleted on its own. The refusal must leave the body
    // whole, since the next step deletes it.
    EXPECT_EQ(PK_ENTITY_delete(1, &surf), pkx::err::attached_geometry);

    // Zeros in the list are skipped without an error, and the body between them is still deleted.
    int zeroAndBody[] = {0, body, 0};
    ASSERT_EQ(PK_ENTITY_delete(3, zeroAndBody), 0);
    int cls = 0;
    // Deleting the body also ends its face, edge and surface. Zero and a negative number stand for
    // tags that were never valid.
    for (int dead : {body, face, edge, surf, 0, -5}) {
        EXPECT_EQ(PK_ENTITY_ask_class(dead, &cls), pkx::err::not_a_tag) << dead;
        // Starts as true so that the check below fails unless the call really writes false. Unlike
        // the class query, this call succeeds on a dead tag.
        bool alive = true;
        EXPECT_EQ(PK_ENTITY_is(dead, &alive), 0);
        EXPECT_FALSE(alive);
    }
}

TEST_F(EntitiesTest, MetresOutsideMillimetresInside) {
    // A plane sheet over [-10, 10]^2 is a 20 m square.
    int s = sheet(10.0);
    double area = 0, perimeter = 0, cofg[3];
    // For a sheet the amount is its area and the last value its perimeter: 20 x 20 = 400 and 4 x
    // 20 = 80.
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &s, 1.0, nullptr, &area, nullptr, cofg, nullptr, &perimeter), 0);
    EXPECT_NEAR(area, 400.0, 1e-9);
    EXPECT_NEAR(perimeter, 80.0, 1e-9);
    EXPECT_EQ(edges(s).size(), 4u);
    double uv[4];
    ASSERT_EQ(PK_FACE_find_uvbox(faces(s)[0], uv), 0);
    EXPECT_NEAR(uv[1] - uv[0], 20.0, 1e-12);

    // A 100 x 80 x 50 mm block: volume, centre and top area.
    int b = box(0.1, 0.08, 0.05);
    double volume = 0, surface = 0;
    // For a solid the same two outputs mean volume and surface area: 0.0004 cubic metres and 2 x
    // (0.008 + 0.005 + 0.004) = 0.034 square metres.
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &b, 1.0, nullptr, &volume, nullptr, cofg, nullptr, &surface), 0);
    EXPECT_NEAR(volume, 0.1 * 0.08 * 0.05, 1e-15);
    EXPECT_NEAR(cofg[0], 0.05, 1e-12);
    EXPECT_NEAR(cofg[1], 0.04, 1e-12);
    EXPECT_NEAR(cofg[2], 0.025, 1e-12);
    EXPECT_NEAR(surface, 2 * (0.1 * 0.08 + 0.1 * 0.05 + 0.08 * 0.05), 1e-12);

    // Orphans round-trip exactly.
    double p[3] = {0.123456789, -7.5, 1e-6}, back[3];
    int point = 0;
    ASSERT_EQ(PK_POINT_create(p, &point), 0);
    ASSERT_EQ(PK_POINT_ask(point, back), 0);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(back[i], p[i]);
    int transf = 0;
    ASSERT_EQ(PK_TRANSF_create_translation(p, &transf), 0);
    pkx::TransfSf sf;
    ASSERT_EQ(PKX_TRANSF_ask(transf, &sf), 0);
    // The translation sits in the fourth column, one component per row.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(sf.matrix[i][3], p[i]);
    double precision = 0;
    ASSERT_EQ(PK_EDGE_ask_precision(edges(b)[0], &precision), 0);
    EXPECT_LT(precision, 1e-8);
}

TEST_F(EntitiesTest, BadArgumentsAreRefused) {
    // The flat box has no extent in y, and the point has a coordinate that is not a number.
    double corner[3] = {0, 0, 0}, flat[3] = {1, 0, 1}, nan3[3] = {NAN, 0, 0};
    int body = 0;
    EXPECT_EQ(PKX_BODY_create_box(corner, flat, &body), pkx::err::bad_argument);
    EXPECT_EQ(PK_POINT_create(nan3, &body), pkx::err::bad_argument);
    pkx::PlaneSf parallel;
    // Turns the reference direction from x to z, along the plane's default axis, which leaves no
    // way to derive a u direction.
    parallel.basis_set.ref_direction[0] = 0;
    parallel.basis_set.ref_direction[2] = 1;
    EXPECT_EQ(PK_PLANE_create(&parallel, &body), pkx::err::bad_argument);
    pkx::TransfSf shear;
    // One entry off the diagonal makes the matrix a shear. It is well formed, so the code is
    // `unsupported` and not `bad_argument`.
    shear.matrix[0][1] = 0.5;
    EXPECT_EQ(PK_TRANSF_create(&shear, &body), pkx::err::unsupported);
    // The refused box must not leave a partly built body behind.
    EXPECT_TRUE(bodies().empty());
}

TEST_F(EntitiesTest, EdgeFacesAndFaceBody) {
    int b = box(0.1, 0.1, 0.1);
    int edge = edges(b)[0];
    int n = 0;
    int* fs = nullptr;
    ASSERT_EQ(PK_EDGE_ask_faces(edge, &n, &fs), 0);
    // On a closed solid an edge lies between exactly two faces.
    EXPECT_EQ(n, 2);
    int owner = 0;
    ASSERT_EQ(PK_FACE_ask_body(fs[0], &owner), 0);
    EXPECT_EQ(owner, b);
    PK_MEMORY_free(fs);
    int type = 0;
    ASSERT_EQ(PK_BODY_ask_type(b, &type), 0);
    EXPECT_EQ(type, PK_BODY_type_solid_c);
    ASSERT_EQ(PK_BODY_ask_type(sheet(), &type), 0);
    EXPECT_EQ(type, PK_BODY_type_sheet_c);
}

}  // namespace
