// Bodies held by partition marks never change: whatever later calls do, succeed,
// fail or get rolled back, every mark gives back exactly the bodies it was made on.
#include "tests/kernel/kernelfixture.h"

#include "kernel/session.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>

namespace kerneltest {
namespace {

// Everything a program can read back of the partition's bodies.
struct BodyPrint {
    std::vector<int> faces, edges;
    std::vector<double> precisions;
    std::map<int, std::vector<int>> attribs;  // owner -> attribute tags
    double volume = 0;
    bool operator==(const BodyPrint&) const = default;
};
using PartitionPrint = std::map<int, BodyPrint>;

class MarkedBodiesTest : public KernelTest {
protected:
    static double amount(int body) {
        double value = 0, mass = 0, cofg[3];
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.5, nullptr, &value, &mass, cofg, nullptr, nullptr), 0);
        return value;
    }
    PartitionPrint print() const {
        PartitionPrint out;
        const int attdefs[] = {attdef("SDL/TYSA_COLOUR_2"), attdef("SDL/TYSA_NAME")};
        for (int body : bodies()) {
            BodyPrint& p = out[body];
            p.faces = faces(body);
            p.edges = edges(body);
            for (int e : p.edges) {
                double precision = 0;
                EXPECT_EQ(PK_EDGE_ask_precision(e, &precision), 0);
                p.precisions.push_back(precision);
            }
            std::vector<int> owners{body};
            owners.insert(owners.end(), p.faces.begin(), p.faces.end());
            owners.insert(owners.end(), p.edges.begin(), p.edges.end());
            for (int owner : owners)
                for (int def : attdefs) {
                    int attrib = 0;
                    EXPECT_EQ(PK_ENTITY_ask_first_attrib(owner, def, &attrib), 0);
                    if (attrib) p.attribs[owner].push_back(attrib);
                }
            p.volume = amount(body);
        }
        return out;
    }
    static void name(int entity, const char* text) {
        int attrib = 0;
        ASSERT_EQ(PK_ATTRIB_create_empty(entity, attdef("SDL/TYSA_NAME"), &attrib), 0);
        ASSERT_EQ(PK_ATTRIB_set_string(attrib, 0, text), 0);
    }
    static int boolean(int function, int target, std::vector<int> tools) {
        pkx::BooleanOptions options;
        options.function = function;
        pkx::BooleanResults results;
        const int code = PK_BODY_boolean_2(target, int(tools.size()), tools.data(), &options, nullptr, &results);
        PK_boolean_r_f(&results);
        return code;
    }
    // A 10 mm block centred on the z axis and a cylinder whose side passes through the
    // block's four vertical edges: the boolean has to settle edges lying on a surface.
    static std::pair<int, int> blockInCylinder() {
        const int block = box(0.01, 0.01, 0.01, -0.005);
        const double base[3] = {0, 0, -0.01}, axis[3] = {0, 0, 1};
        int cylinder = 0;
        EXPECT_EQ(PKX_BODY_create_cylinder(base, axis, 0.005 * std::numbers::sqrt2, 0.02, &cylinder), 0);
        return {block, cylinder};
    }
};

TEST_F(MarkedBodiesTest, BooleansDoNotTouchTheBodiesOfAMark) {
    const int functions[] = {pkx::token::boolean_unite, pkx::token::boolean_subtract, pkx::token::boolean_intersect};
    for (int function : functions) {
        SCOPED_TRACE(function);
        auto [block, cylinder] = blockInCylinder();
        const int before = mark();
        const PartitionPrint expected = print();
        // Either way round: the block's edges lie on the cylinder's side.
        boolean(function, cylinder, {block});
        go(before);
        EXPECT_EQ(print(), expected);
        boolean(function, block, {cylinder});
        go(before);
        EXPECT_EQ(print(), expected);
        for (int body : bodies()) ASSERT_EQ(PK_ENTITY_delete(1, &body), 0);
    }
}

// A chain of modelling steps with a mark after each; every mark, visited in any order
// and more than once, gives back exactly the bodies, tags, attributes, precisions and
// volumes it was made on.
TEST_F(MarkedBodiesTest, EveryMarkOfAChainComesBackExactly) {
    auto [block, cylinder] = blockInCylinder();
    name(block, "block");
    name(faces(block)[2], "side");
    std::vector<int> marks{mark()};
    std::vector<PartitionPrint> prints{print()};
    auto step = [&](const char* what, int code) {
        EXPECT_EQ(code, 0) << what;
        marks.push_back(mark());
        prints.push_back(print());
    };

    // Extrude-unite: a square on the block's top swept up and united with it.
    pkx::PlaneSf sf;
    sf.basis_set.location[2] = 0.005;
    int plane = 0, square = 0;
    ASSERT_EQ(PK_PLANE_create(&sf, &plane), 0);
    const double box4[4] = {-0.002, 0.002, -0.002, 0.002};
    ASSERT_EQ(PK_SURF_make_sheet_body(plane, box4, &square), 0);
    ASSERT_EQ(PK_ENTITY_delete(1, &plane), 0);
    const double up[3] = {0, 0, 0.004};
    int n = 0, check = 0;
    int *lateral = nullptr, *base = nullptr;
    ASSERT_EQ(PK_BODY_sweep(square, up, true, &n, &lateral, &base, &check), 0);
    PK_MEMORY_free(lateral);
    PK_MEMORY_free(base);
    step("unite", boolean(pkx::token::boolean_unite, block, {square}));

    // A cut with the cylinder, whose side holds the block's vertical edges, refused or not.
    const int tool = box(0.002, 0.002, 0.02, -0.001);
    step("cut", boolean(pkx::token::boolean_subtract, block, {tool}));
    boolean(pkx::token::boolean_subtract, cylinder, {block});
    go(marks.back());

    // A side of the block tapered about its bottom edge.
    int side = 0, hinge = 0;
    for (int face : faces(block)) {
        double value = 0, mass = 0, c[3];
        ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &face, 0.5, nullptr, &value, &mass, c, nullptr, nullptr), 0);
        if (std::abs(c[0] - 0.005) < 1e-9 && std::abs(value - 1e-4) < 1e-9) side = face;
    }
    ASSERT_NE(side, 0);
    for (int e : list(PK_FACE_ask_edges, side)) {
        double ends[2][3];
        int curve = 0, cls = 0;
        PK_INTERVAL_s interval;
        bool sense = true;
        ASSERT_EQ(PK_EDGE_ask_geometry(e, false, &curve, &cls, ends, &interval, &sense), 0);
        if (std::abs(ends[0][2] + 0.005) < 1e-9 && std::abs(ends[1][2] + 0.005) < 1e-9) hinge = e;
    }
    ASSERT_NE(hinge, 0);
    const double dir[3] = {0, 0, 1};
    pkx::TaperOptions options;
    pkx::TrackResults tracking;
    PK_TOPOL_local_r_t local;
    const int tapered = PK_FACE_taper(1, &side, &hinge, dir, 0.1, 1e-8, &options, &tracking, &local);
    PK_TOPOL_track_r_f(&tracking);
    PK_TOPOL_local_r_f(&local);
    step("taper", tapered);
    pkx::TrackResults merged;
    step("redundant", PK_TOPOL_delete_redundant_2(block, nullptr, &merged));
    PK_ENTITY_track_r_f(&merged);

    std::vector<size_t> order;
    for (size_t round = 0; round < 3; ++round)
        for (size_t i = 0; i < marks.size(); ++i) order.push_back(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (size_t i : order) {
        go(marks[i]);
        EXPECT_EQ(print(), prints[i]) << "mark " << i;
    }
}

// A face made from a wire body's loops is built on copies of its edges: the wire of
// the mark before keeps its edges, precisions and tags, and makes the face again.
TEST_F(MarkedBodiesTest, AFaceFromAWireLeavesTheWireOfTheMarkAlone) {
    pkx::CircleSf sf;
    sf.radius = 0.01;
    int circle = 0, wire = 0, n = 0;
    int* made = nullptr;
    ASSERT_EQ(PK_CIRCLE_create(&sf, &circle), 0);
    const PK_INTERVAL_s whole{{0, 2 * std::numbers::pi}};
    ASSERT_EQ(PK_CURVE_make_wire_body_2(1, &circle, &whole, nullptr, &wire, &n, &made), 0);
    std::vector<int> wireEdges(made, made + n);
    PK_MEMORY_free(made);
    ASSERT_EQ(PK_ENTITY_delete(1, &circle), 0);
    const int before = mark();
    const PartitionPrint expected = print();
    for (int round = 0; round < 2; ++round) {
        std::vector<char> senses(wireEdges.size(), 1);
        int face = 0;
        ASSERT_EQ(PK_EDGE_make_faces_from_wire(int(wireEdges.size()), wireEdges.data(),
                                               reinterpret_cast<bool*>(senses.data()), nullptr, &face),
                  0);
        EXPECT_EQ(edges(wire), wireEdges) << "the edges keep their tags";
        EXPECT_NEAR(amount(wire), std::numbers::pi * 1e-4, 1e-12);
        go(before);
        EXPECT_EQ(print(), expected);
    }
}

// Sides that no draft can turn (an ellipse's) are rebuilt as a lofted, drafted prism:
// the prism of the mark before keeps every edge as it was.
TEST_F(MarkedBodiesTest, ARebuiltDraftLeavesThePrismOfTheMarkAlone) {
    pkx::EllipseSf sf;
    sf.R1 = 0.02;
    sf.R2 = 0.01;
    int ellipse = 0, body = 0, n = 0;
    int* made = nullptr;
    ASSERT_EQ(PK_ELLIPSE_create(&sf, &ellipse), 0);
    const PK_INTERVAL_s whole{{0, 2 * std::numbers::pi}};
    ASSERT_EQ(PK_CURVE_make_wire_body_2(1, &ellipse, &whole, nullptr, &body, &n, &made), 0);
    std::vector<int> wireEdges(made, made + n);
    PK_MEMORY_free(made);
    ASSERT_EQ(PK_ENTITY_delete(1, &ellipse), 0);
    std::vector<char> senses(wireEdges.size(), 1);
    int profile = 0;
    ASSERT_EQ(PK_EDGE_make_faces_from_wire(n, wireEdges.data(), reinterpret_cast<bool*>(senses.data()), nullptr,
                                           &profile),
              0);
    const double up[3] = {0, 0, 0.01};
    int check = 0, *lateral = nullptr, *base = nullptr;
    ASSERT_EQ(PK_BODY_sweep(body, up, true, &n, &lateral, &base, &check), 0);
    std::vector<int> sides(lateral, lateral + n);
    PK_MEMORY_free(lateral);
    PK_MEMORY_free(base);
    const int before = mark();
    const PartitionPrint expected = print();
    std::vector<int> hinges;
    for (int face : sides)
        for (int e : list(PK_FACE_ask_edges, face)) {
            const std::vector<int> around = list(PK_EDGE_ask_faces, e);
            if (std::count(around.begin(), around.end(), profile)) hinges.push_back(e);
        }
    ASSERT_EQ(hinges.size(), sides.size());
    const double down[3] = {0, 0, -1};
    pkx::TaperOptions options;
    pkx::TrackResults tracking;
    PK_TOPOL_local_r_t local;
    ASSERT_EQ(PK_FACE_taper(int(sides.size()), sides.data(), hinges.data(), down, -0.1, 1e-8, &options, &tracking,
                            &local),
              0);
    PK_TOPOL_track_r_f(&tracking);
    PK_TOPOL_local_r_f(&local);
    EXPECT_LT(amount(body), expected.at(body).volume);
    go(before);
    EXPECT_EQ(print(), expected);
}

// Rolled-back previews leave nothing behind: the records of their tags go, while the
// tags themselves are never handed out again.
TEST_F(MarkedBodiesTest, RolledBackPreviewsFreeTheirTags) {
    const int target = box(0.01, 0.01, 0.01);
    const int start = mark();
    std::vector<int> firstTags;
    size_t largest = 0;
    int lastTag = 0;
    for (int round = 0; round < 2000; ++round) {
        const int preview = box(0.002, 0.002, 0.002, 0.009);
        const std::vector<int> previewFaces = faces(preview);
        EXPECT_GT(preview, lastTag);
        lastTag = previewFaces.back();
        if (round == 0) firstTags = previewFaces;
        go(start);
        largest = std::max(largest, mk::Session::get().registrySize());
    }
    // A preview names about thirty tags: without freeing, 2000 of them would hold 60 000.
    EXPECT_LT(largest, 10000u);
    for (int tag : firstTags) {
        bool alive = true;
        ASSERT_EQ(PK_ENTITY_is(tag, &alive), 0);
        EXPECT_FALSE(alive);
    }
    EXPECT_EQ(faces(target).size(), 6u);
}

}  // namespace
}  // namespace kerneltest
