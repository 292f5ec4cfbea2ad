// Clash types of tool blocks against a target block.
#include "kernel/clashtarget.h"
#include "kernel/session.h"
#include "tests/kernel/kernelfixture.h"

#include <array>
#include <optional>

namespace kerneltest {
namespace {

class ClashTest : public KernelTest {
protected:
    static int block(std::array<double, 3> corner, std::array<double, 3> size) {
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner.data(), size.data(), &body), 0);
        return body;
    }
    // 0.09 x 0.09 x 0.01 with nine holes of radius 0.005 at 0.015, 0.045 and 0.075.
    static int holedPlate() {
        std::vector<double> holes;
        for (double x : {0.015, 0.045, 0.075})
            for (double y : {0.015, 0.045, 0.075}) holes.insert(holes.end(), {x, y, 0.005});
        const double corner[3] = {0, 0, 0}, size[3] = {0.09, 0.09, 0.01};
        int plate = 0;
        EXPECT_EQ(PKX_BODY_create_plate(corner, size, 9, holes.data(), &plate), 0);
        return plate;
    }
    // The target with the tools cut from it (function: subtract) or joined to it.
    static int combined(int target, std::vector<int> tools, int function) {
        pkx::BooleanOptions o;
        o.function = function;
        pkx::BooleanResults r;
        EXPECT_EQ(PK_BODY_boolean_2(target, int(tools.size()), tools.data(), &o, nullptr, &r), 0);
        EXPECT_EQ(PK_boolean_r_f(&r), 0);
        return target;
    }
    // 0.06 x 0.06 x 0.01 with 5 x 5 blind holes of radius 0.0015, 0.003 deep, 0.01 apart
    // from 0.01 to 0.05 each way.
    static int blindHoledBlock() {
        std::vector<int> holes;
        const double up[3] = {0, 0, 1};
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 5; ++j) {
                const double base[3] = {0.01 * i, 0.01 * j, 0.007};
                int hole = 0;
                EXPECT_EQ(PKX_BODY_create_cylinder(base, up, 0.0015, 0.006, &hole), 0);
                holes.push_back(hole);
            }
        return combined(block({0, 0, 0}, {0.06, 0.06, 0.01}), holes, pkx::token::boolean_subtract);
    }
    static int cylinder(std::array<double, 3> base, double radius, double height) {
        const double up[3] = {0, 0, 1};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_cylinder(base.data(), up, radius, height, &body), 0);
        return body;
    }
    // The clash type of each tool against the target, 0 for a tool without a record.
    static std::vector<int> typesOf(int target, const std::vector<int>& tools) {
        int n = 0;
        pkx::Clash* clashes = nullptr;
        pkx::ClashOptions options;
        EXPECT_EQ(PK_TOPOL_clash(target, int(tools.size()), tools.data(), nullptr, &options, &n, &clashes), 0);
        std::vector<int> types(tools.size(), 0);
        for (int i = 0; i < n; ++i) {
            // One record per clashing tool, none for a tool that does not clash.
            EXPECT_EQ(types[size_t(clashes[i].tool_index)], 0);
            EXPECT_NE(clashes[i].type, 0);
            types[size_t(clashes[i].tool_index)] = clashes[i].type;
        }
        PK_MEMORY_free(clashes);
        return types;
    }
};

TEST_F(ClashTest, EachPlacementOfAToolGivesItsType) {
    struct Case {
        const char* what;
        std::array<double, 3> corner, size;
        int type;  // 0: no record
    };
    // Target: 0.1 x 0.1 x 0.1 at the origin.
    const Case cases[] = {
        {"separate", {0.2, 0, 0}, {0.1, 0.1, 0.1}, 0},
        {"touching along an edge", {0.1, 0.1, 0}, {0.1, 0.1, 0.1}, pkx::clash::touch},
        {"standing on the top face (abutting)", {0.02, 0.02, 0.1}, {0.05, 0.05, 0.05}, pkx::clash::abut},
        {"strictly inside", {0.02, 0.02, 0.02}, {0.05, 0.05, 0.05}, pkx::clash::tool_inside},
        {"target inside the tool", {-0.1, -0.1, -0.1}, {0.3, 0.3, 0.3}, pkx::clash::target_inside},
        {"coincident", {0, 0, 0}, {0.1, 0.1, 0.1}, pkx::clash::coincident},
        {"overlapping a corner", {0.05, 0.05, 0.05}, {0.1, 0.1, 0.1}, pkx::clash::overlap},
        {"pocket from the top face", {0.02, 0.02, 0.05}, {0.05, 0.05, 0.05}, pkx::clash::overlap_on_boundary},
        {"through cut from the top face", {0.02, 0.02, -0.05}, {0.05, 0.05, 0.15}, pkx::clash::overlap_on_boundary},
        {"passing through, no face on the boundary", {0.02, 0.02, -0.05}, {0.05, 0.05, 0.2}, pkx::clash::overlap},
    };
    const int target = box(0.1, 0.1, 0.1);
    std::vector<int> tools;
    for (const Case& c : cases) tools.push_back(block(c.corner, c.size));
    const std::vector<int> types = typesOf(target, tools);
    for (size_t i = 0; i < tools.size(); ++i) EXPECT_EQ(types[i], cases[i].type) << cases[i].what;
}

// A small tool is judged by the part of a large target near it; holes far and near,
// curved faces and tools in the empty space of a hole must give the same answers.
TEST_F(ClashTest, SmallToolsAgainstAPlateWithManyHolesGiveTheirTypes) {
    struct Case {
        const char* what;
        std::array<double, 3> corner, size;
        int type;
    };
    const Case cases[] = {
        {"pocket between holes", {0.027, 0.027, 0.005}, {0.006, 0.006, 0.005}, pkx::clash::overlap_on_boundary},
        {"pocket cutting into a hole", {0.035, 0.042, 0.005}, {0.02, 0.006, 0.005}, pkx::clash::overlap_on_boundary},
        {"through cut between holes", {0.027, 0.027, -0.005}, {0.006, 0.006, 0.015}, pkx::clash::overlap_on_boundary},
        {"boss on the top face over a hole", {0.035, 0.035, 0.01}, {0.02, 0.02, 0.01}, pkx::clash::abut},
        {"block against the side face", {0.09, 0.03, 0}, {0.01, 0.01, 0.01}, pkx::clash::abut},
        {"block on the top edge of the side", {0.09, 0.03, 0.01}, {0.01, 0.01, 0.01}, pkx::clash::touch},
        {"block inside the material", {0.027, 0.027, 0.003}, {0.006, 0.006, 0.004}, pkx::clash::tool_inside},
        {"block in the empty hole", {0.0735, 0.0735, 0.002}, {0.003, 0.003, 0.006}, 0},
        {"block in a hole, flush with the top face", {0.0735, 0.0435, 0.004}, {0.003, 0.003, 0.006}, 0},
        {"block through a hole wall", {0.035, 0.042, -0.005}, {0.02, 0.006, 0.02}, pkx::clash::overlap},
        {"block over the plate's corner", {0.085, 0.085, 0.005}, {0.01, 0.01, 0.01}, pkx::clash::overlap},
        {"slab across the whole plate", {-0.01, 0.028, 0.005}, {0.11, 0.004, 0.015}, pkx::clash::overlap},
    };
    const int plate = holedPlate();
    std::vector<int> tools;
    for (const Case& c : cases) tools.push_back(block(c.corner, c.size));
    struct Round {
        const char* what;
        std::array<double, 3> base, axis;
        double radius, height;
        int type;
    };
    const Round rounds[] = {
        {"pin filling a hole, sharing its curved face", {0.015, 0.015, 0}, {0, 0, 1}, 0.005, 0.01, pkx::clash::abut},
        // Tangent to the top and bottom faces, half in the material beside a hole.
        {"disc standing across a hole's rim", {0.075, 0.01, 0.005}, {1, 0, 0}, 0.005, 0.002, pkx::clash::overlap},
    };
    for (const Round& r : rounds) {
        int body = 0;
        ASSERT_EQ(PKX_BODY_create_cylinder(r.base.data(), r.axis.data(), r.radius, r.height, &body), 0);
        tools.push_back(body);
    }
    const std::vector<int> types = typesOf(plate, tools);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(types[i], cases[i].type) << cases[i].what;
    for (size_t i = 0; i < std::size(rounds); ++i)
        EXPECT_EQ(types[std::size(cases) + i], rounds[i].type) << rounds[i].what;
}

// Tools far from every face of a target with a cavity are settled by where they lie
// in it, by one classifier for all of them: inside the floor or a wall, in the empty
// cavity, beside tools that touch or cross one face among many.
TEST_F(ClashTest, ToolsAwayFromTheFacesOfAHollowTargetGiveTheirTypes) {
    // A 0.1 cube with a 0.08 x 0.08 cavity open at the top, above a floor 0.05 thick.
    const int target = box(0.1, 0.1, 0.1);
    int cavity = block({0.01, 0.01, 0.05}, {0.08, 0.08, 0.06});
    pkx::BooleanOptions o;
    o.function = pkx::token::boolean_subtract;
    pkx::BooleanResults r;
    ASSERT_EQ(PK_BODY_boolean_2(target, 1, &cavity, &o, nullptr, &r), 0);
    EXPECT_EQ(PK_boolean_r_f(&r), 0);
    struct Case {
        const char* what;
        std::array<double, 3> corner, size;
        int type;
    };
    const Case cases[] = {
        {"in the middle of the cavity", {0.045, 0.045, 0.07}, {0.01, 0.01, 0.01}, 0},
        {"inside the floor", {0.045, 0.045, 0.02}, {0.01, 0.01, 0.01}, pkx::clash::tool_inside},
        {"inside a wall", {0.004, 0.05, 0.07}, {0.002, 0.002, 0.002}, pkx::clash::tool_inside},
        {"again in the cavity, lower", {0.03, 0.06, 0.06}, {0.005, 0.005, 0.005}, 0},
        {"standing on the cavity floor", {0.03, 0.03, 0.05}, {0.01, 0.01, 0.01}, pkx::clash::abut},
        {"against one wall of the cavity only", {0.08, 0.04, 0.07}, {0.01, 0.01, 0.01}, pkx::clash::abut},
        {"through one wall of the cavity", {0.085, 0.04, 0.07}, {0.01, 0.01, 0.01}, pkx::clash::overlap},
        {"through the cavity floor", {0.03, 0.03, 0.045}, {0.01, 0.01, 0.01}, pkx::clash::overlap},
    };
    std::vector<int> tools;
    for (const Case& c : cases) tools.push_back(block(c.corner, c.size));
    const std::vector<int> types = typesOf(target, tools);
    for (size_t i = 0; i < tools.size(); ++i) EXPECT_EQ(types[i], cases[i].type) << cases[i].what;
    // Each alone gives what it gives among the others.
    for (size_t i = 0; i < tools.size(); ++i)
        EXPECT_EQ(typesOf(target, {tools[i]}), std::vector<int>{cases[i].type}) << cases[i].what;
}

// The quick road from the faces near a tool gives what the full road from the common
// gives, on every shape; where a tool meets the target's boundary only on faces they
// share, with no face crossing another, the quick road answers alone.
TEST_F(ClashTest, TheFacesNearAToolGiveWhatTheCommonGives) {
    const int holed = blindHoledBlock(), plate = holedPlate();
    const int boss = combined(block({0, 0, 0}, {0.05, 0.05, 0.01}), {block({0.02, 0.02, 0.01}, {0.01, 0.01, 0.01})},
                              pkx::token::boolean_unite);
    const int bar = cylinder({0, 0, 0}, 0.01, 0.02);
    // A ring: its top face has a hole, over the material between four blind holes.
    const int ring = combined(block({0.015, 0.015, 0.005}, {0.02, 0.02, 0.005}), {cylinder({0.025, 0.025, 0}, 0.004, 0.02)},
                              pkx::token::boolean_subtract);
    struct Case {
        const char* what;
        int target, tool, type;
        bool quick;  // the quick road must answer
    };
    using namespace pkx::clash;
    const Case cases[] = {
        {"pocket round one hole, walls clear of it", holed, block({0.025, 0.025, 0.005}, {0.01, 0.01, 0.005}),
         overlap_on_boundary, true},
        {"pocket swallowing four holes", holed, block({0.015, 0.015, 0.005}, {0.02, 0.02, 0.005}), overlap_on_boundary,
         true},
        {"slot across the top face from side to side round a row of holes", holed,
         block({0, 0.025, 0.005}, {0.06, 0.01, 0.005}), overlap_on_boundary, true},
        {"slot reaching beyond both sides", holed, block({-0.01, 0.025, 0.005}, {0.08, 0.01, 0.005}),
         overlap_on_boundary, true},
        // Within the boundary tolerance of the top face, but not on it for a boolean.
        {"pocket round four holes, its top 5e-6 mm above the top face", holed,
         block({0.015, 0.015, 0.005}, {0.02, 0.02, 0.005 + 5e-9}), overlap, false},
        {"pocket whose walls cut holes, its top 5e-6 mm below the top face", holed,
         block({0.02, 0.02, 0.005}, {0.02, 0.02, 0.005 - 5e-9}), overlap, false},
        {"pocket through the whole block round four holes", holed, block({0.015, 0.015, 0}, {0.02, 0.02, 0.01}),
         overlap_on_boundary, true},
        {"pocket whose walls cut holes", holed, block({0.02, 0.02, 0.005}, {0.02, 0.02, 0.005}), overlap_on_boundary,
         true},
        {"ring sunk into the top face round the holes", holed, ring, overlap_on_boundary, true},
        {"boss on the top face over holes, abutting", holed, block({0.015, 0.015, 0.01}, {0.02, 0.02, 0.01}), abut, true},
        {"block beside the side face, its top on the top face's plane", holed,
         block({0.06, 0.025, 0.005}, {0.01, 0.01, 0.005}), abut, true},
        {"block over the edge, its top flush with the top face", holed,
         block({0.053, 0.025, 0.005}, {0.017, 0.01, 0.005}), overlap_on_boundary, true},
        {"block in a hole, flush with the top face, through the hole's floor", holed,
         block({0.0295, 0.0295, 0.005}, {0.001, 0.001, 0.005}), overlap, false},
        {"block in a hole, flush with the top face, above its floor", holed,
         block({0.0295, 0.0295, 0.008}, {0.001, 0.001, 0.002}), 0, false},
        {"block inside the material under the holes", holed, block({0.025, 0.025, 0.002}, {0.01, 0.01, 0.003}),
         tool_inside, false},
        {"block over a corner, no face shared", holed, block({0.055, 0.055, 0.005}, {0.015, 0.015, 0.01}), overlap,
         true},
        {"block round the whole block, sharing its floor", holed, block({-0.01, -0.01, 0}, {0.08, 0.08, 0.02}),
         target_inside, false},
        {"the block the boss stands on", boss, block({0, 0, 0}, {0.05, 0.05, 0.01}), overlap_on_boundary, true},
        {"pocket through the plate round a hole", plate, block({0.035, 0.035, 0}, {0.02, 0.02, 0.01}),
         overlap_on_boundary, true},
        {"pocket whose top lies mostly over a hole", plate, block({0.0395, 0.0395, 0.005}, {0.011, 0.011, 0.005}),
         overlap_on_boundary, true},
        {"cut of the whole boss", boss, block({0.02, 0.02, 0.01}, {0.01, 0.01, 0.01}), overlap_on_boundary, true},
        // Its sides lie on the boss's: the abutting road leaves that to the common.
        {"block standing on the boss, flush with its sides", boss, block({0.02, 0.02, 0.02}, {0.01, 0.01, 0.01}), abut,
         false},
        {"cylinder down the top half of a bar, sharing its curved face", bar, cylinder({0, 0, 0.01}, 0.01, 0.02),
         overlap_on_boundary, true},
        {"the bar itself", bar, cylinder({0, 0, 0}, 0.01, 0.02), coincident, false},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<const mk::BodyTopology> target = mk::Session::get().resolve(c.target)->top->topo;
        const TopoDS_Shape tool = mk::Session::get().resolve(c.tool)->top->topo->shape;
        mk::ClashTarget roads(*target);
        EXPECT_EQ(roads.fullTypeOf(tool), c.type) << c.what;
        const std::optional<int> quick = roads.quickTypeOf(tool);
        if (quick) {
            EXPECT_EQ(*quick, c.type) << c.what;
        } else if (c.quick) {
            ADD_FAILURE() << c.what << ": the quick road gave no answer";
        }
        EXPECT_EQ(typesOf(c.target, {c.tool}), std::vector<int>{c.type}) << c.what;
    }
}

// The preview road: clash, cut with a copy of the tool, roll back, clash again. Each
// answer is about the target as it stands then.
TEST_F(ClashTest, AnswersFollowTheTargetThroughACutAndARollBack) {
    const int plate = holedPlate();
    const int pocket = block({0.027, 0.027, 0.005}, {0.006, 0.006, 0.005});
    const int start = mark();
    EXPECT_EQ(typesOf(plate, {pocket}), std::vector<int>{pkx::clash::overlap_on_boundary});
    int copy = 0;
    ASSERT_EQ(PK_ENTITY_copy(pocket, &copy), 0);
    pkx::BooleanOptions o;
    o.function = pkx::token::boolean_subtract;
    pkx::BooleanResults r;
    ASSERT_EQ(PK_BODY_boolean_2(plate, 1, &copy, &o, nullptr, &r), 0);
    EXPECT_EQ(PK_boolean_r_f(&r), 0);
    // The tool now fills the pocket it cut, meeting its walls and floor.
    EXPECT_EQ(typesOf(plate, {pocket}), std::vector<int>{pkx::clash::abut});
    go(start);
    EXPECT_EQ(typesOf(plate, {pocket}), std::vector<int>{pkx::clash::overlap_on_boundary});
}

TEST_F(ClashTest, BadToolsAreRefused) {
    const int target = box(0.1, 0.1, 0.1);
    const int gone = box(0.1, 0.1, 0.1);
    ASSERT_EQ(PK_ENTITY_delete(1, &gone), 0);
    int n = 7;
    pkx::Clash* clashes = nullptr;
    EXPECT_EQ(PK_TOPOL_clash(target, 1, &gone, nullptr, nullptr, &n, &clashes), pkx::err::not_a_tag);
    EXPECT_EQ(PK_TOPOL_clash(target, 1, &target, nullptr, nullptr, &n, &clashes), pkx::err::bad_argument);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(clashes, nullptr);
    const int none[1] = {0};
    EXPECT_EQ(PK_TOPOL_clash(target, 0, none, nullptr, nullptr, &n, &clashes), 0);
    EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace kerneltest
