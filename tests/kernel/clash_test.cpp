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
    int n = 0;
    pkx::Clash* clashes = nullptr;
    pkx::ClashOptions options;
    ASSERT_EQ(PK_TOPOL_clash(target, int(tools.size()), tools.data(), nullptr, &options, &n, &clashes), 0);
    std::vector<int> types(tools.size(), 0);
    for (int i = 0; i < n; ++i) types[size_t(clashes[i].tool_index)] = clashes[i].type;
    PK_MEMORY_free(clashes);
    for (size_t i = 0; i < tools.size(); ++i) EXPECT_EQ(types[i], cases[i].type) << cases[i].what;
    EXPECT_EQ(n, int(std::size(cases)) - 1);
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
