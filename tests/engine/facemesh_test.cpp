// A body's faces as one indexed mesh in its drawing: corners shared within a face, and
// the picks, boxes, moves, copies and colour changes that work on it as on records.
#include "engine/drawablegeometry.h"
#include "engine/facemesh.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {

constexpr float3 kUp{0, 0, 1};

// Face 1: the unit square at z = 0 as two triangles; face 2: the same square at z = 1.
SharedFaceMesh twoSquares(uint32_t element = 5) {
    FaceMeshBuilder builder({0.5f, 0.5f, 0.5f, 1});
    for (uint32_t face : {1u, 2u}) {
        const float z = float(face - 1);
        builder.beginFace({4, element, face}, 2);
        builder.addTriangle({0, 0, z}, kUp, {1, 0, z}, kUp, {1, 1, z}, kUp);
        builder.addTriangle({0, 0, z}, kUp, {1, 1, z}, kUp, {0, 1, z}, kUp);
        builder.endFace();
    }
    return builder.finish();
}

TouchEvent ray(double3 origin, double3 direction) {
    TouchEvent e;
    e.rayOrigin = origin;
    e.rayDirection = direction;
    e.pickTolerance = 0.1;
    return e;
}

}  // namespace

TEST(FaceMesh, CornersAreSharedWithinAFaceOnlyAndGiveBackEveryTriangle) {
    const SharedFaceMesh mesh = twoSquares();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->positions.size(), 8u) << "four a face: a corner shared by two triangles is kept once";
    EXPECT_EQ(mesh->triangleCount(), 4u);
    ASSERT_EQ(mesh->faces.size(), 2u);
    EXPECT_EQ(mesh->faces[1].firstVertex, 4u);
    EXPECT_EQ(mesh->faces[1].vertexCount, 4u);
    std::vector<MeshElementTriangle> records;
    mesh->appendTriangles(records);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].p2, (float3{0, 1, 0}));
    EXPECT_EQ(records[2].p0, (float3{0, 0, 1}));
    EXPECT_EQ(records[3].zephanId, (ZephanId{4, 5, 2}));
    EXPECT_EQ(records[3].color, (float4{0.5f, 0.5f, 0.5f, 1}));
    // The same position with another normal is another vertex.
    FaceMeshBuilder crease({1, 1, 1, 1});
    crease.beginFace({4, 5, 1}, 2);
    crease.addTriangle({0, 0, 0}, kUp, {1, 0, 0}, kUp, {0, 1, 0}, kUp);
    crease.addTriangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0});
    EXPECT_EQ(crease.finish()->positions.size(), 6u);
    EXPECT_FALSE(FaceMeshBuilder({1, 1, 1, 1}).finish()) << "no triangle, no mesh";
}

TEST(FaceMesh, PicksBoxesAndCountsSeeTheMeshAsTheyDidTheRecords) {
    DrawableGeometry g;
    g.append(twoSquares());
    const auto hit = g.pickFromTriangleBuffer(ray({0.25, 0.5, 5}, {0, 0, -1}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->zephanId, (ZephanId{4, 5, 2})) << "the nearer face";
    EXPECT_NEAR(hit->rayParameter, 4.0, 1e-6);
    EXPECT_FALSE(g.pickFromTriangleBuffer(ray({2, 2, 5}, {0, 0, -1})));
    const auto box = g.visibleBoundingBox(float4x4::identity());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->max, (float3{1, 1, 1}));
    EXPECT_EQ(g.stats().meshElementTriangleCount, 4u);
    g.clear();
    EXPECT_EQ(g.stats().meshElementTriangleCount, 0u);
}

TEST(FaceMesh, MovedAndMirroredCopiesAndRecolouringLeaveTheSharedMeshAsItWas) {
    const SharedFaceMesh original = twoSquares();
    auto source = std::make_shared<DrawableGeometry>();
    source->append(original);
    float4x4 m = float4x4::identity();
    m[0].x = -1;  // a reflection in x
    m[3] = float4(float3{10, 0, 0}, 1);
    DrawableGeometry copy;
    copy.applyMirroSetElementIdAndAppend(m, 9, source);
    ASSERT_EQ(copy.faceMeshes.size(), 1u);
    const std::vector<MeshElementTriangle> moved = copy.allTriangles();
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_EQ(moved[0].zephanId, (ZephanId{4, 9, 1}));
    // The corners swap so the mirrored face still winds around the normal it faces by.
    EXPECT_EQ(moved[0].p0, (float3{9, 0, 0}));
    EXPECT_EQ(moved[0].p1, (float3{10, 0, 0}));
    const float3 n = cross(moved[0].p1 - moved[0].p0, moved[0].p2 - moved[0].p0);
    EXPECT_GT(dot(n, moved[0].normal0), 0);

    source->setMeshElementTriangleColor({1, 0, 0});
    EXPECT_EQ(source->allTriangles()[0].color, (float4{1, 0, 0, 1}));
    EXPECT_EQ(original->color, (float4{0.5f, 0.5f, 0.5f, 1})) << "shared meshes are never changed";
    EXPECT_EQ(original->positions[1], PackedFloat3(float3{1, 0, 0}));
    EXPECT_EQ(copy.allTriangles()[0].color, (float4{0.5f, 0.5f, 0.5f, 1}));
}
