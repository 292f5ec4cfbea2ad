// Identity through body operations: which faces and bodies keep their tags and
// attributes, and that marks bring every tag and colour back.
#include "tests/kernel/kernelfixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace kerneltest {
namespace {

// Runs boolean operations on small boxes and cylinders and checks what became of the tags and
// attributes that existed beforehand. The tests record face, edge and body tags first, then run
// the operation and ask those same tags which body they belong to, what colour they carry and
// whether they are still live. The expected volumes follow from the box and cylinder sizes, so a
// right tag on the wrong piece shows up as well. Tags must be read before the operation, because
// afterwards a face can only be found by its position. The helpers are static and keep no state;
// the partition and its marks come from the fixture.
class TagTransferTest : public KernelTest {
protected:
    static double volume(int body) {
        double amount = 0, mass = 0, cofg[3];
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99, nullptr, &amount, &mass, cofg, nullptr, nullptr), 0);
        return amount;
    }
    // Expects success for a deleted tag too: a dead tag is reported through the flag, not as an
    // error code.
    static bool live(int tag) {
        bool is = false;
        EXPECT_EQ(PK_ENTITY_is(tag, &is), 0);
        return is;
    }
    static int bodyOf(int face) {
        int body = 0;
        EXPECT_EQ(PK_FACE_ask_body(face, &body), 0);
        return body;
    }
    // Bodies and other owners use different colour attributes. bodyOf0 gives a body back its own
    // tag and anything else 0, so the comparison holds just for bodies. The function returns void
    // because the ASSERT macros leave by a plain return.
    static void setColour(int owner, double r, double g, double b) {
        int attrib = 0;
        ASSERT_EQ(PK_ATTRIB_create_empty(owner, attdef(owner == bodyOf0(owner) ? "SDL/TYSA_COLOUR_2" : "SDL/TYSA_COLOUR"), &attrib), 0);
        const double rgb[3] = {r, g, b};
        ASSERT_EQ(PKX_ATTRIB_set_reals(attrib, 0, 3, rgb), 0);
    }
    static int bodyOf0(int tag) {
        int cls = 0;
        PK_ENTITY_ask_class(tag, &cls);
        return cls == pkx::cls::body ? tag : 0;
    }
    static std::vector<double> colour(int owner) {
        const char* name = bodyOf0(owner) ? "SDL/TYSA_COLOUR_2" : "SDL/TYSA_COLOUR";
        int attrib = 0;
        EXPECT_EQ(PK_ENTITY_ask_first_attrib(owner, attdef(name), &attrib), 0);
        // An owner without the attribute is no error: the call succeeds and leaves 0 here. The
        // empty vector then differs from any colour a test expects.
        if (!attrib) return {};
        int n = 0;
        double* values = nullptr;
        EXPECT_EQ(PKX_ATTRIB_ask_reals(attrib, 0, &n, &values), 0);
        // The values are copied out before the kernel's array is freed.
        std::vector<double> out(values, values + n);
        PK_MEMORY_free(values);
        return out;
    }
    // The face of the body whose centre has the given coordinate along an axis.
    static int faceAt(int body, int axis, double value) {
        // Returns the first face within 1e-9 of the value, or 0 if there is none. On a box 0.05
        // high, axis 2 and value 0.05 pick the top alone, since the side faces have their centres
        // at 0.025 and the bottom at 0.
        for (int f : faces(body)) {
            double amount = 0, mass = 0, c[3];
            EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &f, 0.99, nullptr, &amount, &mass, c, nullptr, nullptr), 0);
            if (std::abs(c[axis] - value) < 1e-9) return f;
        }
        return 0;
    }
    static int cylinder(double x, double y, double z, double r, double h) {
        const double base[3] = {x, y, z}, axis[3] = {0, 0, 1};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_cylinder(base, axis, r, h, &body), 0);
        return body;
    }
    static std::vector<int> boolean(int target, std::vector<int> tools, int function) {
        pkx::BooleanOptions o;
        o.function = function;
        pkx::BooleanResults r;
        pkx::TrackResults tracking;
        EXPECT_EQ(PK_BODY_boolean_2(target, int(tools.size()), tools.data(), &o, &tracking, &r), 0);
        // The body tags must be copied before the result is released on the next line.
        std::vector<int> out(r.bodies, r.bodies + r.n_bodies);
        EXPECT_EQ(PK_boolean_r_f(&r), 0);
        EXPECT_EQ(PK_TOPOL_track_r_f(&tracking), 0);
        return out;
    }
};

TEST_F(TagTransferTest, FusingABoxWithACylinderKeepsTheBoxFacesAndKillsTheToolBody) {
    const int block = box(0.1, 0.08, 0.05);
    const int tool = cylinder(0.05, 0.04, 0.05, 0.02, 0.03);  // stands on the top face
    const std::vector<int> boxFaces = faces(block), toolFaces = faces(tool);
    const int top = faceAt(block, 2, 0.05);
    ASSERT_NE(top, 0);
    setColour(top, 1, 0, 0);
    setColour(block, 0, 0, 1);
    // Set after the colouring, so that going back to this mark restores the coloured state and not
    // the bare bodies.
    const int start = mark();

    const std::vector<int> result = boolean(block, {tool}, pkx::token::boolean_unite);
    ASSERT_EQ(result, std::vector<int>{block});
    EXPECT_FALSE(live(tool));
    for (int f : boxFaces) EXPECT_EQ(bodyOf(f), block) << "box face " << f;
    EXPECT_EQ(colour(top), (std::vector<double>{1, 0, 0}));  // modified (a hole in it), same tag
    EXPECT_EQ(colour(block), (std::vector<double>{0, 0, 1}));
    // Cylinder: the side and the far cap survive inside the box, the base cap dies.
    int toolFacesKept = 0;
    // live comes first because bodyOf expects its call to succeed, which is only asked of faces
    // that still exist. Each face adds 0 or 1.
    for (int f : toolFaces) toolFacesKept += live(f) && bodyOf(f) == block;
    EXPECT_EQ(toolFacesKept, 2);
    // Six box faces plus the cylinder's side and far cap. The top face stays one face with a hole
    // where the cylinder stands.
    EXPECT_EQ(faces(block).size(), 8u);
    // The cylinder only touches the box at its base, so the volumes simply add: 0.0004 + 0.0000377
    // = about 0.0004377.
    EXPECT_NEAR(volume(block), 0.1 * 0.08 * 0.05 + std::numbers::pi * 0.02 * 0.02 * 0.03, 1e-12);
    // A second mark after the operation gives the later move forward somewhere to go.
    const int commit = mark();

    // Back to the start: both bodies, all their faces and colours as before.
    Changes back = go(start);
    // Seen from the united state, going back makes the tool appear again, under its old tag, while
    // the block merely changes.
    EXPECT_EQ(back.created, std::vector<int>{tool});
    EXPECT_EQ(back.modified, std::vector<int>{block});
    // Compared as vectors, so the faces must come back in their old order as well as with their
    // old tags.
    EXPECT_EQ(faces(block), boxFaces);
    EXPECT_EQ(faces(tool), toolFaces);
    for (int f : toolFaces) EXPECT_EQ(bodyOf(f), tool);
    EXPECT_EQ(colour(top), (std::vector<double>{1, 0, 0}));
    EXPECT_NEAR(volume(block), 0.1 * 0.08 * 0.05, 1e-12);

    // Forward to the commit: as after the operation.
    Changes forward = go(commit);
    // The same step in the other direction: the tool that counted as created on the way back now
    // counts as deleted.
    EXPECT_EQ(forward.deleted, std::vector<int>{tool});
    EXPECT_FALSE(live(tool));
    EXPECT_EQ(colour(top), (std::vector<double>{1, 0, 0}));
    for (int f : boxFaces) EXPECT_EQ(bodyOf(f), block);
    EXPECT_EQ(faces(block).size(), 8u);
}

TEST_F(TagTransferTest, ASubtractThatSplitsGivesTwoBodiesTheLargerKeepingTheTag) {
    const int block = box(0.1, 0.02, 0.02);  // x 0 .. 0.1
    // The slab reaches 0.01 beyond the block on both sides in y and z (-0.01 to 0.03 against 0 to
    // 0.02), so it cuts right through and no faces coincide.
    const double corner[3] = {0.03, -0.01, -0.01}, size[3] = {0.01, 0.04, 0.04};
    int slab = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &slab), 0);  // cuts x 0.03 .. 0.04
    const int bottom = faceAt(block, 2, 0.0);
    // These end faces are not cut. Each shows which piece it went to, the left one at x 0 and the
    // right one at x 0.1.
    const int left = faceAt(block, 0, 0.0), right = faceAt(block, 0, 0.1);
    setColour(bottom, 0, 1, 0);
    setColour(block, 0.5, 0.5, 0.5);
    int name = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(block, attdef("SDL/TYSA_NAME"), &name), 0);
    ASSERT_EQ(PK_ATTRIB_set_string(name, 0, "Block"), 0);

    const std::vector<int> result = boolean(block, {slab}, pkx::token::boolean_subtract);
    ASSERT_EQ(result.size(), 2u);
    // The order of the two results is not relied on: the block must be among them, and the other
    // one is the piece.
    ASSERT_TRUE(std::count(result.begin(), result.end(), block));
    const int piece = result[0] == block ? result[1] : result[0];
    // The cut from 0.03 to 0.04 leaves lengths of 0.06 and 0.03, so the block's tag must be on the
    // right-hand part.
    EXPECT_NEAR(volume(block), 0.06 * 0.02 * 0.02, 1e-12);
    EXPECT_NEAR(volume(piece), 0.03 * 0.02 * 0.02, 1e-12);
    EXPECT_FALSE(live(slab));
    EXPECT_EQ(bodyOf(right), block);
    EXPECT_EQ(bodyOf(left), piece);
    // The split bottom: the larger half keeps the tag, the other half a copy of its colour.
    EXPECT_EQ(bodyOf(bottom), block);
    const int otherBottom = faceAt(piece, 2, 0.0);
    ASSERT_NE(otherBottom, 0);
    EXPECT_NE(otherBottom, bottom);
    EXPECT_EQ(colour(otherBottom), (std::vector<double>{0, 1, 0}));
    // The body colour goes with both pieces, the name stays with the tag.
    EXPECT_EQ(colour(piece), (std::vector<double>{0.5, 0.5, 0.5}));
    int pieceName = 0, blockName = 0;
    ASSERT_EQ(PK_ENTITY_ask_first_attrib(piece, attdef("SDL/TYSA_NAME"), &pieceName), 0);
    ASSERT_EQ(PK_ENTITY_ask_first_attrib(block, attdef("SDL/TYSA_NAME"), &blockName), 0);
    EXPECT_EQ(pieceName, 0);
    // Compares the attribute's own tag, so a new attribute holding the same text would not pass.
    EXPECT_EQ(blockName, name);
}

TEST_F(TagTransferTest, RefusedBooleansChangeNothing) {
    const int block = box(0.01, 0.01, 0.01);
    const double corner[3] = {0.5, 0.5, 0.5}, size[3] = {0.01, 0.01, 0.01};
    int away = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &away), 0);
    // Made and then deleted, so its tag was once valid but no longer names anything.
    const int dead = box(0.01, 0.01, 0.01);
    ASSERT_EQ(PK_ENTITY_delete(1, &dead), 0);
    // Taken once the setup is done, so any change found later comes from the refused calls.
    const int start = mark();
    pkx::BooleanOptions o;
    o.function = pkx::token::boolean_intersect;
    pkx::BooleanResults r;
    EXPECT_EQ(PK_BODY_boolean_2(block, 1, &away, &o, nullptr, &r), pkx::err::modelling_failure);  // empty result
    EXPECT_EQ(r.n_bodies, 0);
    EXPECT_EQ(PK_BODY_boolean_2(block, 1, &block, &o, nullptr, &r), pkx::err::bad_argument);  // itself as tool
    EXPECT_EQ(PK_BODY_boolean_2(block, 1, &dead, &o, nullptr, &r), pkx::err::not_a_tag);
    o.function = 15904;
    EXPECT_EQ(PK_BODY_boolean_2(block, 1, &away, &o, nullptr, &r), pkx::err::bad_option);
    int pmark = 0;
    bool at = false;
    // The current mark must still be the one set above and the partition must still be at it,
    // which rules out both a new mark and a change made since.
    ASSERT_EQ(PK_PARTITION_ask_pmark(partition, &pmark, &at), 0);
    EXPECT_EQ(pmark, start);
    EXPECT_TRUE(at);
    EXPECT_EQ(bodies(), (std::vector<int>{block, away}));
}

TEST_F(TagTransferTest, UnitingTwoTouchingToolsGivesOneBodyWithTheTargetsTag) {
    const int block = box(0.1, 0.1, 0.1);
    const double c1[3] = {0.1, 0, 0}, c2[3] = {0, 0, 0.1}, size[3] = {0.05, 0.05, 0.05};
    int right = 0, above = 0;
    ASSERT_EQ(PKX_BODY_create_box(c1, size, &right), 0);
    ASSERT_EQ(PKX_BODY_create_box(c2, size, &above), 0);
    // The two tools do not touch each other. Each shares a 0.05 square with the block, one at x
    // 0.1 and the other at z 0.1, and so all three join into one body.
    EXPECT_EQ(boolean(block, {right, above}, pkx::token::boolean_unite), std::vector<int>{block});
    EXPECT_FALSE(live(right));
    EXPECT_FALSE(live(above));
    EXPECT_EQ(bodies(), std::vector<int>{block});
    EXPECT_NEAR(volume(block), 0.001 + 2 * 0.000125, 1e-12);
}

TEST_F(TagTransferTest, UnitingDisjointBodiesKeepsThemApartTheTargetKeepingItsTag) {
    const int small = box(0.01, 0.01, 0.01);
    const double corner[3] = {0.5, 0.5, 0.5}, size[3] = {0.1, 0.1, 0.1};
    int big = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &big), 0);
    const std::vector<int> bigFaces = faces(big);
    int n = 0;
    int* made = nullptr;
    ASSERT_EQ(PK_BODY_unite_bodies(small, 1, &big, &n, &made), 0);
    std::vector<int> result(made, made + n);
    PK_MEMORY_free(made);
    ASSERT_EQ(result.size(), 2u);
    // The target's tag stays on its own piece even though the tool's is larger.
    EXPECT_NEAR(volume(small), 1e-6, 1e-15);
    // The tool's body tag dies although its shape survives untouched; its faces keep their tags
    // under the other resulting body.
    EXPECT_FALSE(live(big));
    const int other = result[0] == small ? result[1] : result[0];
    EXPECT_EQ(faces(other), bigFaces);
}

TEST_F(TagTransferTest, AttributesTravelWithTheirFacesAndEdgesAndCopyOnSplits) {
    // An element-identity-like attribute on edges: three integers.
    const int owners[1] = {pkx::cls::edge}, fields[1] = {pkx::field::ints};
    pkx::AttdefRecord def;
    def.name = "TEST_EDGE_ID";
    def.n_owner_types = 1;
    def.owner_types = owners;
    // One field of integers holds the whole triple, which is why the set and ask calls below use
    // field 0 with a count of three.
    def.n_fields = 1;
    def.field_types = fields;
    int edgeId = 0;
    ASSERT_EQ(PK_ATTDEF_create(&def, &edgeId), 0);

    const int block = box(0.1, 0.02, 0.02);
    // A slot x 0.03 .. 0.04 from the top down to z 0.01: the four long top edges split.
    const double corner[3] = {0.03, -0.01, 0.01}, size[3] = {0.01, 0.04, 0.03};
    int slot = 0;
    ASSERT_EQ(PKX_BODY_create_box(corner, size, &slot), 0);
    const int slotBottom = faceAt(slot, 2, 0.01);
    setColour(slotBottom, 1, 1, 0);
    // The top edge along x at y = 0.
    int topEdge = 0;
    // Both ends must lie at z 0.02 and y 0. Edges along y or z have an end elsewhere, so a single
    // edge passes.
    for (int e : edges(block)) {
        double ends[2][3];
        int curve = 0, cls = 0;
        bool sense = false;
        ASSERT_EQ(PK_EDGE_ask_geometry(e, false, &curve, &cls, ends, nullptr, &sense), 0);
        if (std::abs(ends[0][2] - 0.02) < 1e-12 && std::abs(ends[1][2] - 0.02) < 1e-12 && std::abs(ends[0][1]) < 1e-12 &&
            std::abs(ends[1][1]) < 1e-12)
            topEdge = e;
    }
    ASSERT_NE(topEdge, 0);
    int attrib = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(topEdge, edgeId, &attrib), 0);
    const int id[3] = {7, 8, 9};
    ASSERT_EQ(PKX_ATTRIB_set_ints(attrib, 0, 3, id), 0);

    // The slot stops at z 0.01, so the material below it holds the block together and one body
    // comes back, unlike a cut right through.
    ASSERT_EQ(boolean(block, {slot}, pkx::token::boolean_subtract), std::vector<int>{block});
    // The slot's bottom face now floors the slot in the block, colour and all.
    EXPECT_EQ(bodyOf(slotBottom), block);
    EXPECT_EQ(colour(slotBottom), (std::vector<double>{1, 1, 0}));
    // Both pieces of the split edge carry the identity; the longer keeps the tag.
    std::vector<std::pair<double, int>> pieces;  // length, edge
    // Searches the whole body, not just the expected edges, so the count of two below also fails
    // if the identity has spread to an edge it does not belong on.
    for (int e : edges(block)) {
        int found = 0;
        ASSERT_EQ(PK_ENTITY_ask_first_attrib(e, edgeId, &found), 0);
        if (!found) continue;
        int n = 0;
        int* values = nullptr;
        ASSERT_EQ(PKX_ATTRIB_ask_ints(found, 0, &n, &values), 0);
        EXPECT_EQ(std::vector<int>(values, values + n), (std::vector<int>{7, 8, 9}));
        PK_MEMORY_free(values);
        double ends[2][3];
        int curve = 0, cls = 0;
        bool sense = false;
        ASSERT_EQ(PK_EDGE_ask_geometry(e, false, &curve, &cls, ends, nullptr, &sense), 0);
        // The edge runs along x, so the difference in x between its ends is its length.
        pieces.emplace_back(std::abs(ends[1][0] - ends[0][0]), e);
    }
    ASSERT_EQ(pieces.size(), 2u);
    // Puts the shorter piece first: x 0 to 0.03 gives 0.03, and x 0.04 to 0.1 gives 0.06.
    std::sort(pieces.begin(), pieces.end());
    EXPECT_NEAR(pieces[0].first, 0.03, 1e-12);
    EXPECT_NEAR(pieces[1].first, 0.06, 1e-12);
    EXPECT_EQ(pieces[1].second, topEdge);
}

}  // namespace
}  // namespace kerneltest
