// Clash types of tool blocks against a target block.
#include "tests/kernel/kernelfixture.h"

#include <array>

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
