#include "tests/app/view3d/storefixture.h"

#include <map>

using namespace view3d;
using namespace view3d::test;

namespace {

// Body 5 (two faces, one edge), body 7 (one face, one edge) and sketch 9 (one contour).
// The two triangles of face {4, 5, 1} lie on each other, so the face keeps three
// vertices: vertices 0-2 face {4, 5, 1}, 3-5 body 7, 6-8 face {4, 5, 2}.
class Marks : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store = makeStore();
        push();
    }

    void push() {
        std::vector<zp::MeshElementTriangle> triangles{meshTriangle({4, 5, 1}), meshTriangle({4, 5, 1}),
                                                       meshTriangle({4, 7, 1}), meshTriangle({4, 5, 2})};
        std::vector<zp::MeshContourTriangle> contours{contourTriangle({8, 9, 0})};
        store->beginUpdatingBuffers();
        store->triangleVertices(triangles);
        addPolyline(*store, {3, 5, 1}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        addPolyline(*store, {3, 7, 1}, {{0, 0, 0}, {1, 0, 0}});
        store->contourVertices(contours);
        store->endUpdatingBuffers();
    }

    // The state bits of every markable vertex, by the element it belongs to.
    using BitsOfElement = std::map<uint32_t, uint8_t>;
    template <class Buffer> static void expectBits(Buffer const& buffer, BitsOfElement const& bits) {
        ASSERT_EQ(buffer.states.size(), buffer.mesh.size());
        for (std::size_t i = 0; i < buffer.mesh.size(); ++i) {
            auto const it = bits.find(idOfVertex(buffer, i).elementId);
            EXPECT_EQ(buffer.states[i], it == bits.end() ? 0 : it->second) << "vertex " << i;
        }
    }
    void expectAll(BitsOfElement const& bits) {
        expectBits(store->triangleMeshBuffer, bits);
        expectBits(store->polylinesVertexBuffer, bits);
        expectBits(store->contourMeshBuffer, bits);
    }

    std::unique_ptr<VertexBufferStore> store;
};

TEST_F(Marks, BodyIdMarksAllItsFacesAndEdgesAndNothingElse) {
    store->highlight({{6, 5, 0}});
    expectAll({{5, HoverMark}});
}

TEST_F(Marks, ExactIdsMarkOnlyTheirOwnVertices) {
    store->select({{4, 5, 2}, {8, 9, 0}});
    auto const& triangles = store->triangleMeshBuffer;
    for (std::size_t i = 0; i < triangles.mesh.size(); ++i)
        EXPECT_EQ(triangles.states[i], i >= 6 ? SelectMark : 0) << i;
    expectBits(store->contourMeshBuffer, {{9, SelectMark}});
    expectBits(store->polylinesVertexBuffer, {});
    // An id naming a part (topology not 0) never reaches the owner's other parts,
    // and the zero id names nothing.
    store->highlight({{6, 5, 1}, {0, 0, 0}});
    for (uint8_t s : triangles.states) EXPECT_EQ(s & HoverMark, 0);
}

TEST_F(Marks, EmptyHighlightClearsHoverAndKeepsSelection) {
    store->select({{6, 7, 0}});
    store->highlight({{6, 5, 0}});
    store->highlight({{6, 7, 0}});
    expectAll({{7, HoverMark | SelectMark}});
    store->highlight({});
    expectAll({{7, SelectMark}});
}

TEST_F(Marks, MarksSurviveUpdatesAndReachTheTail) {
    store->select({{6, 7, 0}});
    store->highlight({{6, 5, 0}});
    push();
    expectAll({{5, HoverMark}, {7, SelectMark}});

    auto const preview = meshTriangle({4, 5, 3});
    store->beginUpdatingTemporaryBuffers();
    store->temporaryTriangleVertices({&preview, 1});
    store->endUpdatingTemporaryBuffers();
    expectAll({{5, HoverMark}, {7, SelectMark}});
    EXPECT_EQ(store->triangleMeshBuffer.states.back(), HoverMark);
}

TEST_F(Marks, AxisLinesOfTheWorkplaneAreMarkable) {
    store->setWorkplane(zp::Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), {1, 1, 1, 1});
    store->select({{9, 4294967295u, 2}});
    auto const& lines = store->workplanePolylinesVertexBuffer;
    for (std::size_t i = 0; i < lines.mesh.size(); ++i)
        ASSERT_EQ(lines.states[i], lines.mesh[i].meshZephanId.topologyId == 2 ? SelectMark : 0) << i;
}

TEST_F(Marks, APassDirtiesOnlyTheSpansItTouches) {
    store->triangleMeshBuffer.statesDirty.clear();
    store->polylinesVertexBuffer.statesDirty.clear();
    store->contourMeshBuffer.statesDirty.clear();
    store->highlight({{4, 7, 1}});
    EXPECT_EQ(store->triangleMeshBuffer.statesDirty.begin, 3u);
    EXPECT_EQ(store->triangleMeshBuffer.statesDirty.end, 6u);
    EXPECT_TRUE(store->polylinesVertexBuffer.statesDirty.empty());
    EXPECT_TRUE(store->contourMeshBuffer.statesDirty.empty());
}

}  // namespace
