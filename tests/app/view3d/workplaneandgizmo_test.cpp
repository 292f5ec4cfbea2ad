/*
 * Checks the vertex data a store builds for the workplane's grid quad and axis lines, and for the
 * gizmo whose parts it loads from Gizmo.obj and hit-tests. Each test asks the fixture for its own
 * store, sets what the geometry depends on (grid step, theme colours, resource directory),
 * triggers the build with setWorkplane or loadGizmo, and reads the public buffers back. The order
 * matters: colours and directory are set before the build that uses them.
 */
#include "tests/app/view3d/storefixture.h"
#include "tests/support/debuglog.h"
#include "tests/support/tempfolder.h"

#include <fstream>
#include <map>

using namespace view3d;
using namespace view3d::test;

namespace {

using Workplanes = StoreTest;
using Gizmo = StoreTest;

// The origin has three different non-zero coordinates, so a mixed-up axis or a forgotten offset
// changes the numbers. The axes stay parallel to the world's, which keeps the expected positions
// simple sums.
zp::Workplane shiftedWorkplane() {
    return zp::Workplane::fromAxes({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
}

TEST_F(Workplanes, QuadSpansTenUnitsWithGridCoordinatesPerStep) {
    auto store = makeStore(0.5);
    store->setWorkplane(shiftedWorkplane(), {0.2f, 0.3f, 0.4f, 0.5f});

    auto const& quad = store->workplanesVertexBuffer;
    ASSERT_EQ(quad.mesh.size(), 4u);
    EXPECT_EQ(quad.indexes, (std::vector<VertexBufferIndexes>{{0, 4, 0, std::nullopt}}));
    // The corners lie ten units to either side of the origin: 1 - 10 = -9 and 2 - 10 = -8 here, 1
    // + 10 = 11 and 2 + 10 = 12 at the opposite corner.
    EXPECT_EQ(quad.mesh[0].position, (float3{-9, -8, 3}));
    EXPECT_EQ(quad.mesh[3].position, (float3{11, 12, 3}));
    // Texture coordinates count grid steps from the plane's origin: 10 units / 0.5 per step = 20,
    // signed by side.
    EXPECT_EQ(quad.mesh[0].textureCoordinate, (float2{-20, -20}));
    EXPECT_EQ(quad.mesh[1].textureCoordinate, (float2{20, -20}));
    EXPECT_EQ(quad.mesh[3].textureCoordinate, (float2{20, 20}));
    EXPECT_EQ(quad.mesh[2].normal, (float3{0, 0, 1}));
    EXPECT_EQ(quad.mesh[2].color, (float3{0.2f, 0.3f, 0.4f}));
}

TEST_F(Workplanes, ThreeAxisLinesOfHundredSegments) {
    auto store = makeStore(0.5);
    store->setThemeColors([](std::string const& name, std::optional<ColorScheme> scheme) -> float4 {
        EXPECT_FALSE(scheme.has_value()) << "axis colours take no appearance";
        return name == "mvlXAxis" ? float4{1, 0, 0, 1} : name == "mvlYAxis" ? float4{0, 1, 0, 1} : float4{0, 0, 1, 1};
    });
    store->setWorkplane(shiftedWorkplane(), {1, 1, 1, 1});

    auto const& lines = store->workplanePolylinesVertexBuffer;
    // Each segment has four vertices and an index range of its own, hence 1200 vertices but 300
    // ranges.
    ASSERT_EQ(lines.mesh.size(), 3u * 100 * 4);
    ASSERT_EQ(lines.indexes.size(), 300u);
    for (uint32_t axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        auto const* first = &lines.mesh[axis * 400];
        // An axis takes 400 vertices, so its hundredth segment starts at 99 * 4 = 396; for the
        // third axis that is 800 + 396 = 1196.
        auto const* last = &lines.mesh[axis * 400 + 396];
        EXPECT_EQ(first->meshZephanId, (MeshZephanId{9, 4294967295u, axis + 1}));
        EXPECT_EQ(first->lineWidth, 1.5f);
        EXPECT_EQ(first->length, 1.0f);
        EXPECT_EQ(first->position, (float3{1, 2, 3}));
        float3 end{1, 2, 3};
        end[axis] += 1;
        // The second vertex of a segment carries its end point, (1, 3, 3) for the y axis. The
        // position must match to the bit, while uPosition below may carry rounding.
        EXPECT_EQ(last[1].position, end) << "the last segment ends exactly at t = 1";
        EXPECT_NEAR(last[1].uPosition, 1.0f, 1e-5f);
        float4 color{0, 0, 0, 1};
        color[axis] = 1;
        EXPECT_EQ(first->color, color);
    }
}

TEST_F(Workplanes, NonPositiveGridStepDrawsNoGridButAxes) {
    for (double step : {0.0, -1.0}) {
        auto store = makeStore(step);
        store->setWorkplane(shiftedWorkplane(), {1, 1, 1, 1});
        EXPECT_FALSE(store->workplanesVertexBuffer.hasContent());
        EXPECT_EQ(store->workplanePolylinesVertexBuffer.indexes.size(), 300u);
    }
}

class GizmoStore : public StoreTest {
protected:
    std::unique_ptr<VertexBufferStore> gizmoStore() {
        auto store = makeStore();
        store->setResourceDirectory(MORVEL_VIEW3D_TEST_DATA);
        store->setThemeColors([](std::string const& name, std::optional<ColorScheme> scheme) -> float4 {
            // An empty scheme compares unequal to Dark, so it gives full brightness just as Light
            // does.
            float const dark = scheme == ColorScheme::Dark ? 0.5f : 1.0f;
            if (name == "mvlGizmoXAxis") return {dark, 0, 0, 1};
            if (name == "mvlGizmoYAxis") return {0, dark, 0, 1};
            if (name == "mvlGizmoZAxis") return {0, 0, dark, 1};
            if (name == "mvlGizmoOppositeAxis") return {dark, dark, dark, 1};
            // No part expects a 9 in its colour, so a lookup under another name fails the
            // comparison.
            return {9, 9, 9, 9};
        });
        return store;
    }
};

TEST_F(GizmoStore, NineNamedPartsColouredByTheme) {
    auto store = gizmoStore();
    store->loadGizmo(ColorScheme::Dark);

    auto const& buffer = store->gizmoMeshBuffer;
    ASSERT_EQ(buffer.indexes.size(), 9u);
    std::map<std::string, float4> const expected{
        {"X_Top", {0.5f, 0, 0, 1}},      {"X_Cylinder", {0.5f, 0, 0, 1}}, {"X_Bottom", {.5f, .5f, .5f, 1}},
        {"Y_Top", {0, 0.5f, 0, 1}},      {"Y_Cylinder", {0, 0.5f, 0, 1}}, {"Y_Bottom", {.5f, .5f, .5f, 1}},
        {"Z_Top", {0, 0, 0.5f, 1}},      {"Z_Cylinder", {0, 0, 0.5f, 1}}, {"Z_Bottom", {.5f, .5f, .5f, 1}},
    };
    for (auto const& range : buffer.indexes) {
        ASSERT_TRUE(range.name.has_value());
        SCOPED_TRACE(*range.name);
        EXPECT_EQ(range.vertexCount, 3);
        EXPECT_EQ(buffer.mesh[std::size_t(range.vertexStart)].color, expected.at(*range.name));
    }
    // The map above is looked up by name and says nothing about order; these two pin the stored
    // order, which decides hits between overlapping parts.
    EXPECT_EQ(buffer.indexes[0].name, "X_Top");
    EXPECT_EQ(buffer.indexes[3].name, "Y_Top");
    // With three vertices per part, vertex 9 opens the fourth part, Y_Top. Its normal points down,
    // which the facing cases of the hit test rely on.
    EXPECT_EQ(buffer.mesh[9].normal, (float3{0, 0, -1}));
}

TEST_F(GizmoStore, HitTestTakesTheFirstStoredFrontFacingPart) {
    auto store = gizmoStore();
    store->loadGizmo(ColorScheme::Light);
    // A part counts as hit only when the ray runs against its normal. Y_Top faces -z, so the ray
    // (0, 0, -1) passes it by and (0, 0, 1) hits it. The distance along the ray may be negative,
    // as the second case shows.
    struct Case {
        char const* what;
        float3 origin;
        float3 direction;
        std::optional<std::string> hit;
    } const cases[] = {
        {"two overlapping parts: the first stored", {0.2f, 0.2f, 5}, {0, 0, -1}, "X_Top"},
        {"origin beyond the triangle still counts", {0.2f, 0.2f, -5}, {0, 0, -1}, "X_Top"},
        {"from behind a front face: faces away", {0.2f, 0.2f, -5}, {0, 0, 1}, std::nullopt},
        {"a triangle facing away is never hit", {5.2f, 0.2f, 5}, {0, 0, -1}, std::nullopt},
        {"the same triangle from its front", {5.2f, 0.2f, -5}, {0, 0, 1}, "Y_Top"},
        {"on the triangle's edge", {0.5f, 0.5f, 5}, {0, 0, -1}, "X_Top"},
        {"a miss", {3, 3, 5}, {0, 0, -1}, std::nullopt},
        {"parallel to every triangle", {0.2f, 0.2f, 0}, {1, 0, 0}, std::nullopt},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(store->hitTestGizmo(c.origin, c.direction), c.hit);
    }
}

TEST_F(GizmoStore, MissingUnreadableOrEmptyFiles) {
    auto store = gizmoStore();
    // A successful load comes first, so that the failing loads below have a gizmo to keep.
    store->loadGizmo(ColorScheme::Light);
    ASSERT_EQ(store->gizmoMeshBuffer.indexes.size(), 9u);

    zp::test::TempFolder folder;
    store->setResourceDirectory(folder.path.string());
    zp::test::CapturedDiagnostics diagnostics("app");
    store->loadGizmo(ColorScheme::Light);
    EXPECT_EQ(diagnostics.text(), "No Gizmo.obj found in resouces\n");
    EXPECT_EQ(store->gizmoMeshBuffer.indexes.size(), 9u) << "a missing file keeps the gizmo";

    std::filesystem::create_directory(folder.path / "Gizmo.obj");  // cannot be read as a file
    store->loadGizmo(ColorScheme::Light);
    EXPECT_EQ(store->gizmoMeshBuffer.indexes.size(), 9u);

    std::filesystem::remove(folder.path / "Gizmo.obj");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(folder.path / "Gizmo.obj") << "# nothing\n";
    store->loadGizmo(ColorScheme::Light);
    // A readable file without geometry does replace the gizmo, unlike a missing or unreadable one.
    EXPECT_FALSE(store->gizmoMeshBuffer.hasContent());
    EXPECT_EQ(store->hitTestGizmo({0.2f, 0.2f, 5}, {0, 0, -1}), std::nullopt);
}

}  // namespace
