/*
 * Checks the CPU side of the 3D view's buffers: the vertices, draw ranges, textures and sprite
 * batches the store holds after geometry is appended. Geometry goes in between
 * beginUpdatingBuffers and endUpdatingBuffers, which start the content afresh, or between the
 * temporary pair, which replaces a tail kept behind the permanent records. The tests look at the
 * draw ranges after the end call; a range begins with its first vertex and its vertex count. They
 * read the store's arrays directly and create no GL context.
 */
#include "tests/app/view3d/storefixture.h"

#include <cmath>
#include <limits>

using namespace view3d;
using namespace view3d::test;

namespace {

using StoreUpdates = StoreTest;

// Collects the values in vertex order, so a test can compare a whole line at once.
std::vector<float> uPositions(VertexBuffer<PolylineTriStripVertex> const& buffer) {
    std::vector<float> u;
    for (auto const& v : buffer.mesh) u.push_back(v.uPosition);
    return u;
}

// The two segments are 1 and 3 long, 4 in all, so the shared point sits at 1 / 4 = 0.25. A segment
// has four vertices in the order start, end, start, end, which gives 0, .25, 0, .25 and then .25,
// 1, .25, 1.
TEST_F(StoreUpdates, PolylineSegmentsCarryArcLengthPositions) {
    auto store = makeStore();
    store->beginUpdatingBuffers();
    addPolyline(*store, {3, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}});
    store->endUpdatingBuffers();

    auto const& buffer = store->polylinesVertexBuffer;
    ASSERT_EQ(buffer.mesh.size(), 8u);
    ASSERT_EQ(buffer.indexes.size(), 2u);
    // Each segment is a range of its own, so the triangle strip does not run on from one segment
    // into the next.
    EXPECT_EQ(buffer.indexes[0], (VertexBufferIndexes{0, 4, 0, std::nullopt}));
    EXPECT_EQ(buffer.indexes[1], (VertexBufferIndexes{4, 4, 0, std::nullopt}));
    EXPECT_EQ(uPositions(buffer), (std::vector<float>{0, .25f, 0, .25f, .25f, 1, .25f, 1}));
    // Vertex 5 is the second of the second segment, hence its end point. The length stored in a
    // vertex is that of the whole line, not of its segment.
    EXPECT_EQ(buffer.mesh[5].position, (float3{1, 3, 0}));
    EXPECT_EQ(buffer.mesh[0].length, 4.0f);
    EXPECT_EQ(buffer.mesh[0].meshZephanId, (MeshZephanId{3, 1, 1}));
}

TEST_F(StoreUpdates, DegeneratePolylinesAreSafe) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // n points give n - 1 segments of four vertices, and fewer than two points give none.
    // Coincident and non-finite points still count, so three equal points make 2 * 4 = 8 vertices.
    struct Case {
        char const* what;
        std::vector<float3> points;
        std::size_t vertices;
    } const cases[] = {
        {"no point", {}, 0},
        {"one point", {{1, 2, 3}}, 0},
        {"coincident points", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 8},
        {"non-finite point", {{0, 0, 0}, {nan, 0, 0}}, 4},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = makeStore();
        store->beginUpdatingBuffers();
        addPolyline(*store, {3, 1, 1}, c.points);
        store->endUpdatingBuffers();
        EXPECT_EQ(store->polylinesVertexBuffer.mesh.size(), c.vertices);
        EXPECT_EQ(store->polylinesVertexBuffer.indexes.size(), c.vertices / 4);
    }
    auto store = makeStore();
    store->beginUpdatingBuffers();
    addPolyline(*store, {3, 1, 1}, {{1, 1, 1}, {1, 1, 1}});
    store->endUpdatingBuffers();
    // The whole line has length 0, and dividing 0 by it would give NaN. NaN compares unequal to 0,
    // so this would catch it.
    for (float u : uPositions(store->polylinesVertexBuffer)) EXPECT_EQ(u, 0.0f);
}

// Both triangles come in with alpha 0.3. The opaque buffer stores colours as bytes and forces
// alpha to 255, while the transparent one keeps the float it was given.
TEST_F(StoreUpdates, OpaqueTrianglesBecomeOpaqueTransparentOnesKeepTheirAlpha) {
    auto store = makeStore();
    store->beginUpdatingBuffers();
    auto const opaque = meshTriangle({4, 1, 1}, {1, 0, 0, 0.3f});
    auto const transparent = transparentTriangle({4, 1, 2}, {0, 0, 1, 0.3f});
    // The store takes a view of consecutive records, here one record given by its address and a
    // count of 1.
    store->triangleVertices({&opaque, 1});
    store->transparentTriangleVertices({&transparent, 1});
    store->endUpdatingBuffers();

    ASSERT_EQ(store->triangleMeshBuffer.mesh.size(), 3u);
    for (auto const& v : store->triangleMeshBuffer.mesh) EXPECT_EQ(v.color[3], 255);
    ASSERT_EQ(store->transparentTriangleMeshBuffer.mesh.size(), 3u);
    for (auto const& v : store->transparentTriangleMeshBuffer.mesh) EXPECT_EQ(v.color.w, 0.3f);
    EXPECT_EQ(store->transparentTriangleMeshBuffer.mesh[2].position, (float3{0, 1, 0}));
    // One range per non-empty triangle buffer, none for the empty one.
    EXPECT_EQ(store->triangleMeshBuffer.indexes, (std::vector<VertexBufferIndexes>{{0, 3, 0, std::nullopt}}));
    EXPECT_TRUE(store->overlappedTriangleMeshBuffer.indexes.empty());
}

TEST_F(StoreUpdates, TextTakesWholeGlyphsAndContoursOneRangePerTriangle) {
    auto store = makeStore();
    // Four vertices make a glyph, so 7 hold one whole glyph and the last 3 are dropped.
    std::vector<zp::MeshTextVertex> text(7);
    for (std::size_t i = 0; i < text.size(); ++i) text[i].position = {float(i), 0};
    std::vector<zp::MeshContourTriangle> contours{contourTriangle({8, 2, 0}), contourTriangle({8, 2, 0})};
    store->beginUpdatingBuffers();
    store->text(text);
    store->contourVertices(contours);
    store->endUpdatingBuffers();

    EXPECT_EQ(store->textVertexBuffer.mesh.size(), 4u);
    EXPECT_EQ(store->textVertexBuffer.indexes.size(), 1u);
    EXPECT_EQ(store->textVertexBuffer.mesh[3].position, (float2{3, 0}));
    // Two triangles with the same id still get a range each, unlike the mesh triangles, which
    // share one range per buffer.
    EXPECT_EQ(store->contourMeshBuffer.indexes,
              (std::vector<VertexBufferIndexes>{{0, 3, 0, std::nullopt}, {3, 3, 0, std::nullopt}}));
}

TEST_F(StoreUpdates, SymbolsPickTheirSpriteOfTheStrip) {
    auto store = makeStore();
    ASSERT_GE(store->symbolsTexture.width() / store->symbolsTexture.height(), 8);
    store->beginUpdatingBuffers();
    zp::MeshSymbolVertex symbol;
    symbol.position = {1, 2, 3};
    symbol.symbol = 5;
    store->symbol(symbol);
    store->endUpdatingBuffers();

    // The width of one sprite in texture coordinates. Symbol 5 therefore spans 5 * w to 6 * w
    // across and 0 to 1 down the strip, as vertices 0 and 3 show.
    float const w = store->symbolTextureWidth;
    auto const& mesh = store->symbolsVertexBuffer.mesh;
    ASSERT_EQ(mesh.size(), 4u);
    EXPECT_EQ(mesh[0].textureCoordinate, (float2{5 * w, 0}));
    EXPECT_EQ(mesh[3].textureCoordinate, (float2{6 * w, 1}));
    EXPECT_EQ(mesh[2].position, (float3{1, 2, 3}));
    EXPECT_EQ(mesh[1].sizeX, 8u);
    // The symbol strip is the first texture; tooltips come after it.
    EXPECT_EQ(store->symbolsVertexBuffer.indexes[0].textureIndex, 0);
}

TEST_F(StoreUpdates, TemporaryUpdatesReplaceOnlyTheTail) {
    auto store = makeStore();
    auto const body = meshTriangle({4, 1, 1});
    store->beginUpdatingBuffers();
    store->triangleVertices({&body, 1});
    addPolyline(*store, {3, 1, 1}, {{0, 0, 0}, {1, 0, 0}});
    store->tooltip({0, 0, 0}, QStringLiteral("10 mm"));
    store->endUpdatingBuffers();
    auto const permanentTriangles = store->triangleMeshBuffer.mesh.size();
    auto const permanentRanges = store->polylinesVertexBuffer.indexes;
    auto const permanentTextures = store->textures.size();
    // The symbol strip and the one tooltip.
    ASSERT_EQ(permanentTextures, 2u);

    auto preview = meshTriangle({4, 9, 1}, {0, 1, 0, 1}, 1);
    // The second round has the same counts as the first, which shows that a temporary update
    // replaces the previous tail instead of adding to it.
    for (int round = 0; round < 2; ++round) {
        store->beginUpdatingTemporaryBuffers();
        store->temporaryTriangleVertices({&preview, 1});
        // The ordinary polyline call is used here too: inside a temporary update its records land
        // in the tail.
        addPolyline(*store, {3, 9, 1}, {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}});
        store->temporaryTooltip({0, 0, 1}, QStringLiteral("preview %1").arg(round));
        store->endUpdatingTemporaryBuffers();

        auto const& triangles = store->triangleMeshBuffer;
        EXPECT_EQ(triangles.vertexCountBeforeTemporary, int64_t(permanentTriangles));
        EXPECT_EQ(triangles.mesh.size(), permanentTriangles + 3);
        EXPECT_EQ(triangles.runs[0].id, (MeshZephanId{4, 1, 1}));
        // The preview gets a range of its own behind the permanent one, so the range {0, 3} stays
        // as it was when the tail changes.
        EXPECT_EQ(triangles.indexes,
                  (std::vector<VertexBufferIndexes>{{0, 3, 0, std::nullopt}, {3, 3, 0, std::nullopt}}));
        auto const& lines = store->polylinesVertexBuffer;
        // Three points make two segments, hence two more ranges behind the permanent ones.
        EXPECT_EQ(lines.indexes.size(), permanentRanges.size() + 2);
        EXPECT_TRUE(std::equal(permanentRanges.begin(), permanentRanges.end(), lines.indexes.begin()));
        EXPECT_EQ(store->textures.size(), permanentTextures + 1);
        // With two permanent textures at indexes 0 and 1, the preview's tooltip is at index 2 in
        // both rounds.
        EXPECT_EQ(store->symbolsVertexBuffer.indexes.back().textureIndex, int32_t(permanentTextures));
    }

    // A permanent update drops the tail.
    store->beginUpdatingBuffers();
    // The line and the tooltip are not sent again, so they go along with the preview, and of the
    // textures the symbol strip alone is left.
    store->triangleVertices({&body, 1});
    store->endUpdatingBuffers();
    EXPECT_EQ(store->triangleMeshBuffer.mesh.size(), 3u);
    EXPECT_TRUE(store->polylinesVertexBuffer.mesh.empty());
    EXPECT_EQ(store->textures.size(), 1u);
}

TEST_F(StoreUpdates, StorageOfALargePreviewGoesWithIt) {
    auto store = makeStore();
    auto const body = meshTriangle({4, 1, 1});
    store->beginUpdatingBuffers();
    store->triangleVertices({&body, 1});
    store->endUpdatingBuffers();

    std::vector<zp::MeshElementTriangle> preview;
    // A different z for each triangle keeps corners from being shared, so 100000 triangles really
    // take 300000 vertices.
    for (int i = 0; i < 100000; ++i) preview.push_back(meshTriangle({4, 9, 1}, {0, 1, 0, 1}, float(i + 1)));
    store->beginUpdatingTemporaryBuffers();
    store->temporaryTriangleVertices(preview);
    store->endUpdatingTemporaryBuffers();
    ASSERT_EQ(store->triangleMeshBuffer.mesh.size(), 3u + 300000u);

    // The preview goes (an empty temporary update), then the project closes.
    auto const& triangles = store->triangleMeshBuffer;
    store->beginUpdatingTemporaryBuffers();
    store->endUpdatingTemporaryBuffers();
    EXPECT_EQ(triangles.mesh.size(), 3u);
    // The size says nothing about memory held, so the capacity is checked: it has to drop from at
    // least 300003 to below 10000, for the marks as well as the vertices.
    EXPECT_LT(triangles.mesh.capacity(), 10000u);
    EXPECT_LT(triangles.states.capacity(), 10000u);
    // This also drops the permanent body, which the empty temporary update left in place.
    store->releaseEngineGeometry();
    EXPECT_TRUE(triangles.mesh.empty());
    EXPECT_EQ(triangles.vertexCountBeforeTemporary, 0);
}

TEST_F(StoreUpdates, ASketchGrowingUnderItsPreviewKeepsStorageNearItsRecords) {
    // As circles are drawn one by one: each edit sends the sketch again with one more
    // circle (its outline and its fill), and each pointer move sends the preview of the
    // next one behind it.
    auto store = makeStore();
    // 61 points make 60 segments, and 60 steps of 0.1047 radians add up to about 6.28, one full
    // turn. A circle is thus 240 line vertices in 60 ranges, and its fill 118 * 3 = 354 vertices
    // in 118 ranges.
    std::vector<float3> outline(61);
    for (std::size_t k = 0; k < outline.size(); ++k)
        outline[k] = {std::cos(float(k) * 0.1047f), std::sin(float(k) * 0.1047f), 0};
    std::vector<zp::MeshContourTriangle> const fill(118, contourTriangle({6, 1, 1}));
    // Room for a quarter more and a preview: doubled arrays hold twice the sketch.
    auto roomy = [](auto const& records) { return records.capacity() <= records.size() + records.size() / 4 + 1024; };
    auto check = [&](int circles) {
        auto const& lines = store->polylinesVertexBuffer;
        auto const& fills = store->contourMeshBuffer;
        EXPECT_TRUE(roomy(lines.mesh) && roomy(lines.states) && roomy(lines.indexes)) << "lines at " << circles;
        EXPECT_TRUE(roomy(fills.mesh) && roomy(fills.states) && roomy(fills.indexes)) << "fills at " << circles;
    };
    for (int circles = 1; circles <= 60; ++circles) {
        store->beginUpdatingBuffers();
        for (int c = 0; c < circles; ++c) {
            addPolyline(*store, {3, 1, uint32_t(c + 1)}, outline);
            store->contourVertices(fill);
        }
        store->endUpdatingBuffers();
        // Checked after the permanent update and again after each preview, since either one can
        // make an array grow.
        check(circles);
        for (int move = 0; move < 3; ++move) {
            store->beginUpdatingTemporaryBuffers();
            addPolyline(*store, {3, 9, 1}, outline);
            // The first two triangles of the fill stand in for the preview's.
            store->temporaryContourVertices({fill.data(), 2});
            store->endUpdatingTemporaryBuffers();
            check(circles);
        }
    }
}

TEST_F(StoreUpdates, EmptyUpdateLeavesNoRangesAndTellsTheView) {
    auto store = makeStore();
    int changes = 0;
    // The observer is told once per finished update, not once per append: two updates with two
    // appends in the first give 2 changes.
    store->setChangeObserver([&] { ++changes; });
    auto const body = meshTriangle({4, 1, 1});
    store->beginUpdatingBuffers();
    store->triangleVertices({&body, 1});
    store->symbol({});
    store->endUpdatingBuffers();
    // A permanent update starts from nothing, so ending it without an append empties the buffers.
    store->beginUpdatingBuffers();
    EXPECT_TRUE(store->isUpdating());
    store->endUpdatingBuffers();
    EXPECT_FALSE(store->isUpdating());
    EXPECT_EQ(changes, 2);

    EXPECT_FALSE(store->triangleMeshBuffer.hasContent());
    EXPECT_TRUE(store->triangleMeshBuffer.indexes.empty());
    EXPECT_TRUE(store->symbolsVertexBuffer.indexes.empty());
    EXPECT_TRUE(store->spriteBatches.empty());
    // The buffer is empty yet must still count as changed, or the triangles of the previous update
    // would stay on screen.
    EXPECT_FALSE(store->triangleMeshBuffer.meshDirty.empty()) << "the renderer must drop its copy";
}

TEST_F(StoreUpdates, TooltipsNameValidTexturesAndShareTheRenderedOne) {
    auto store = makeStore();
    store->beginUpdatingBuffers();
    // Labels 0 to 49 come a second time, 150 calls after the first.
    for (int i = 0; i < 200; ++i) store->tooltip({float(i), 0, 0}, QStringLiteral("%1 mm").arg(i % 150));
    store->tooltip({0, 0, 0}, QStringLiteral("same"));
    store->tooltip({1, 0, 0}, QStringLiteral("same"));
    zp::MeshSymbolVertex symbol;
    symbol.symbol = 2;
    store->symbol(symbol);
    store->endUpdatingBuffers();

    // The symbol strip, 200 numbered tooltips and the two equal ones: 1 + 200 + 2 = 203. A tooltip
    // gets its own entry even when its image is shared.
    ASSERT_EQ(store->textures.size(), 203u);
    for (auto const& range : store->symbolsVertexBuffer.indexes) {
        ASSERT_GE(range.textureIndex, 0);
        ASSERT_LT(std::size_t(range.textureIndex), store->textures.size());
        EXPECT_FALSE(store->textures[std::size_t(range.textureIndex)].isNull());
    }
    // Equal cache keys mean that both entries refer to the same image data, so the second label
    // was not rendered again.
    EXPECT_EQ(store->textures[201].cacheKey(), store->textures[202].cacheKey());
    // Sprites grouped by texture cover every range once.
    std::size_t covered = 0;
    for (auto const& batch : store->spriteBatches) covered += batch.firsts.size();
    EXPECT_EQ(covered, store->symbolsVertexBuffer.indexes.size());
    // Of the 203 entries, 201 and 202 share an image and fall into one batch. The numbered labels
    // that return 150 calls later count as images of their own here.
    EXPECT_EQ(store->spriteBatches.size(), 202u) << "one batch per distinct image";

    // Tooltip 201, counted from 0, is the second "same": it starts at vertex 4 * 201 and, with the
    // strip at index 0, uses texture 202. Its size is a quarter of the pixels, so an image 200
    // pixels wide gives 50.
    auto const& last = store->symbolsVertexBuffer.mesh[4 * 201];
    QImage const& texture = store->textures[202];
    EXPECT_EQ(last.sizeX, uint32_t(texture.width() / 4));
    EXPECT_EQ(last.sizeY, uint32_t(texture.height() / 4));
}

}  // namespace
