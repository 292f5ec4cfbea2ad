// The model's opaque faces in the store: corners shared within a face, and the marks,
// hiding and undo that work on the vertices each face owns.
#include "tests/app/view3d/storefixture.h"

#include <cmath>
#include <map>

using namespace view3d;
using namespace view3d::test;

namespace {

// A face of n x n quads, two triangles each, as the engine hands them: three corners
// a triangle, so every inner corner comes up to six times.
std::vector<zp::MeshElementTriangle> grid(zp::ZephanId id, int n, float z, float4 color = {0.5f, 0.5f, 0.5f, 1}) {
    std::vector<zp::MeshElementTriangle> triangles;
    float3 const up{0, 0, 1};
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float3 const a{float(i), float(j), z}, b{float(i + 1), float(j), z}, c{float(i + 1), float(j + 1), z},
                d{float(i), float(j + 1), z};
            triangles.push_back({a, up, b, up, c, up, color, id});
            triangles.push_back({a, up, c, up, d, up, color, id});
        }
    return triangles;
}

float3 positionOf(FaceVertex const& v) { return {v.position[0], v.position[1], v.position[2]}; }

class FaceMesh : public StoreTest {
protected:
    // Body 5 with faces 1 and 2, body 7 with face 1; a hidden body is left out of the push.
    void push(bool withBody5 = true, bool withBody7 = true) {
        store->beginUpdatingBuffers();
        if (withBody5) {
            store->triangleVertices(grid({4, 5, 1}, 4, 0));
            store->triangleVertices(grid({4, 5, 2}, 2, 1));
        }
        if (withBody7) store->triangleVertices(grid({4, 7, 1}, 3, 2));
        store->endUpdatingBuffers();
    }
    // The mark bits of every vertex, checked against those expected of its face.
    void expectMarks(std::map<std::pair<uint32_t, uint32_t>, uint8_t> const& bits) {
        auto const& b = store->triangleMeshBuffer;
        ASSERT_EQ(b.states.size(), b.mesh.size());
        for (std::size_t i = 0; i < b.mesh.size(); ++i) {
            MeshZephanId const id = idOfVertex(b, i);
            auto const it = bits.find({id.elementId, id.topologyId});
            EXPECT_EQ(b.states[i], it == bits.end() ? 0 : it->second) << "vertex " << i;
        }
    }

    std::unique_ptr<VertexBufferStore> store = makeStore();
};

TEST_F(FaceMesh, CornersAreSharedWithinAFaceAndGiveBackEveryTriangle) {
    push();
    auto const& b = store->triangleMeshBuffer;
    // (n + 1)^2 vertices a face of n x n quads, against three a triangle before.
    EXPECT_EQ(b.mesh.size(), 25u + 9u + 16u);
    ASSERT_EQ(b.corners.size(), 3u * (32 + 8 + 18));
    ASSERT_EQ(b.runs.size(), 3u);
    EXPECT_EQ(b.indexes, (std::vector<VertexBufferIndexes>{{0, int64_t(b.corners.size()), 0, std::nullopt}}));

    // Every corner names the position, normal and colour it was handed in with, and a
    // vertex of the face the triangle belongs to.
    std::vector<zp::MeshElementTriangle> all = grid({4, 5, 1}, 4, 0);
    for (auto const& list : {grid({4, 5, 2}, 2, 1), grid({4, 7, 1}, 3, 2)}) all.insert(all.end(), list.begin(), list.end());
    for (std::size_t t = 0; t < all.size(); ++t) {
        float3 const given[3] = {all[t].p0, all[t].p1, all[t].p2};
        for (std::size_t k = 0; k < 3; ++k) {
            uint32_t const v = b.corners[3 * t + k];
            ASSERT_LT(v, b.mesh.size());
            EXPECT_EQ(positionOf(b.mesh[v]), given[k]) << "triangle " << t << " corner " << k;
            float3 const n = unpackNormal(b.mesh[v].normal);
            EXPECT_NEAR(n.z, 1.0f, 1e-3f);
            EXPECT_EQ(b.mesh[v].color[0], 128);
            EXPECT_EQ(b.mesh[v].color[3], 255);
            EXPECT_EQ(idOfVertex(b, v), MeshZephanId(all[t].zephanId));
        }
    }
}

TEST_F(FaceMesh, CornersWithOtherNormalsOrOfAnotherFaceStayApart) {
    // A crease: the same position with two normals is two vertices, and two faces
    // meeting at an edge keep a vertex each there.
    float3 const p{0, 0, 0}, q{1, 0, 0}, r{0, 1, 0};
    std::vector<zp::MeshElementTriangle> const triangles{
        {p, {0, 0, 1}, q, {0, 0, 1}, r, {0, 0, 1}, {1, 1, 1, 1}, {4, 5, 1}},
        {p, {0, 1, 0}, q, {0, 1, 0}, r, {0, 1, 0}, {1, 1, 1, 1}, {4, 5, 1}},
        {p, {0, 0, 1}, q, {0, 0, 1}, r, {0, 0, 1}, {1, 1, 1, 1}, {4, 5, 2}},
    };
    store->beginUpdatingBuffers();
    store->triangleVertices(triangles);
    store->endUpdatingBuffers();
    EXPECT_EQ(store->triangleMeshBuffer.mesh.size(), 9u);
    EXPECT_EQ(store->triangleMeshBuffer.runs.size(), 2u);
}

TEST_F(FaceMesh, HighlightAndSelectionMarkTheVerticesOfTheirFacesOnly) {
    push();
    struct Case {
        std::vector<MeshZephanId> highlighted, selected;
        std::map<std::pair<uint32_t, uint32_t>, uint8_t> bits;
    };
    Case const cases[] = {
        {{{4, 5, 2}}, {}, {{{5, 2}, HoverMark}}},
        {{{6, 5, 0}}, {}, {{{5, 1}, HoverMark}, {{5, 2}, HoverMark}}},
        {{}, {{4, 7, 1}}, {{{7, 1}, SelectMark}}},
        {{{6, 7, 0}}, {{4, 5, 1}, {4, 7, 1}}, {{{5, 1}, SelectMark}, {{7, 1}, HoverMark | SelectMark}}},
        {{}, {}, {}},
    };
    for (auto const& c : cases) {
        store->highlight(c.highlighted);
        store->select(c.selected);
        expectMarks(c.bits);
    }
}

TEST_F(FaceMesh, HidingAndUndoKeepTheMarksWithTheirFaces) {
    push();
    store->select({{6, 7, 0}});
    store->highlight({{4, 5, 2}});
    // Body 5 hidden: none of its vertices stay, body 7 keeps its selection.
    push(false, true);
    EXPECT_EQ(store->triangleMeshBuffer.mesh.size(), 16u);
    expectMarks({{{7, 1}, SelectMark}});
    // Shown again, as an undo of the hiding brings it back: the marks come back with it.
    push();
    expectMarks({{{5, 2}, HoverMark}, {{7, 1}, SelectMark}});
    // A preview face behind the model is marked by its own id too.
    store->beginUpdatingTemporaryBuffers();
    store->temporaryTriangleVertices(grid({4, 5, 2}, 1, 3));
    store->endUpdatingTemporaryBuffers();
    auto const& b = store->triangleMeshBuffer;
    EXPECT_EQ(b.corners.size(), b.cornerCountBeforeTemporary + 6);
    EXPECT_EQ(b.indexes.back(), (VertexBufferIndexes{int64_t(b.cornerCountBeforeTemporary), 6, 0, std::nullopt}));
    for (std::size_t v = std::size_t(b.vertexCountBeforeTemporary); v < b.mesh.size(); ++v)
        EXPECT_EQ(b.states[v], HoverMark);
    for (std::size_t k = b.cornerCountBeforeTemporary; k < b.corners.size(); ++k)
        EXPECT_GE(b.corners[k], uint32_t(b.vertexCountBeforeTemporary));
}

}  // namespace

namespace {

TEST_F(FaceMesh, ABodysFaceMeshIsTakenAsItIsAndMarkedByItsFaces) {
    zp::FaceMeshBuilder builder({0, 0, 1, 1});
    for (uint32_t face : {1u, 2u}) {
        auto const triangles = grid({4, 5, face}, 2, float(face));
        builder.beginFace({4, 5, face}, triangles.size());
        for (auto const& t : triangles) builder.addTriangle(t.p0, t.normal0, t.p1, t.normal1, t.p2, t.normal2);
        builder.endFace();
    }
    zp::SharedFaceMesh const mesh = builder.finish();
    store->beginUpdatingBuffers();
    store->triangleVertices(grid({4, 7, 1}, 1, 0));
    store->faceMesh(*mesh);
    store->endUpdatingBuffers();
    auto const& b = store->triangleMeshBuffer;
    EXPECT_EQ(b.mesh.size(), 4u + mesh->positions.size());
    ASSERT_EQ(b.corners.size(), 6u + mesh->corners.size());
    for (std::size_t k = 0; k < mesh->corners.size(); ++k) {
        ASSERT_EQ(b.corners[6 + k], 4u + mesh->corners[k]);
        EXPECT_EQ(positionOf(b.mesh[b.corners[6 + k]]), float3(mesh->positions[mesh->corners[k]]));
    }
    EXPECT_EQ(b.mesh.back().color[2], 255);
    store->select({{6, 5, 0}});
    store->highlight({{4, 5, 2}});
    expectMarks({{{5, 1}, SelectMark}, {{5, 2}, SelectMark | HoverMark}});
    // Hidden: pushed without it, nothing of it stays and nothing else is marked.
    store->beginUpdatingBuffers();
    store->triangleVertices(grid({4, 7, 1}, 1, 0));
    store->endUpdatingBuffers();
    EXPECT_EQ(b.mesh.size(), 4u);
    expectMarks({});
}

}  // namespace
