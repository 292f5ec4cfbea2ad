/*
 * Builds small geometry containers by hand and checks what the engine does with them: how vectors
 * are shared and copied, how matrices move points and normals, which contents count towards a
 * bounding box, and what a ray hits. The helpers below supply triangles, matrices and pick rays,
 * and the tests then read the container's vectors directly. Those vectors sit behind shared
 * pointers, so copying the container shares its data, while append copies what it is given.
 * Matrices are column-major and multiply points from the left.
 */
#include "engine/drawablegeometry.h"
#include "engine/element.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zp;

namespace {

constexpr float3 kUp{0, 0, 1};

// All three corners get the same normal, and the red colour has alpha 1. The initialiser
// alternates point and normal, so swapping two entries would still compile and put a normal where
// a corner belongs.
MeshElementTriangle triangle(float3 a, float3 b, float3 c, ZephanId id = {4, 1, 1}, float3 n = kUp) {
    return {a, n, b, n, c, n, {1, 0, 0, 1}, id};
}

float4x4 translation(float3 v) {
    float4x4 m = float4x4::identity();
    m[3] = float4(v, 1);
    return m;
}

float4x4 scale(float3 s) {
    float4x4 m = float4x4::identity();
    m[0].x = s.x;
    m[1].y = s.y;
    m[2].z = s.z;
    return m;
}

void expectNear(float3 a, float3 b, float eps = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TouchEvent ray(double3 origin, double3 direction, double tolerance = 0.1) {
    TouchEvent e;
    e.rayOrigin = origin;
    e.rayDirection = direction;
    e.pickTolerance = tolerance;
    return e;
}

}  // namespace

TEST(DrawableGeometry, ClearEmptiesSharedVectorsInPlaceForEveryHolder) {
    auto a = std::make_shared<DrawableGeometry>();
    a->append(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    a->append(DrawablePolyline({3, 1, 1}, {}, 1, 0, {{0, 0, 0}, {1, 0, 0}}));
    a->workplanes = std::make_shared<Workplane>();
    DrawableGeometry b = *a;  // shares the vectors
    a->clear();
    EXPECT_TRUE(b.meshElementTriangles->empty());
    EXPECT_TRUE(b.drawablePolylines->empty());
    EXPECT_FALSE(a->workplanes);
    // Written through b and read through a: both must still point at the same vector after the
    // clear. If clear allocated new vectors for a, b would also go on holding the old triangle and
    // polyline.
    b.append(MeshSymbolVertex{{1, 2, 3}, 4});
    EXPECT_EQ(a->meshSymbolVertices->size(), 1u);
    EXPECT_EQ(a->stats().workplaneCount, 0u);
}

TEST(DrawableGeometry, AppendingCopiesAndIgnoresEmptyPointers) {
    DrawableGeometry g;
    g.append(std::shared_ptr<DrawableGeometry>());
    g.append(std::shared_ptr<AtomicDrawableGeometry>());
    EXPECT_EQ(g.stats(), DrawableGeometryStats{});

    auto source = std::make_shared<AtomicDrawableGeometry>();
    source->geometry->append(DrawablePolyline({3, 1, 1}, {}, 1, 0, {{0, 0, 0}, {1, 0, 0}}));
    source->geometry->append(std::vector<MeshTextVertex>(2));
    // The polyline holds its vertices behind a pointer of its own, so append must copy that vector
    // too. The push_back below makes three vertices in the source, and the copy has to stay at
    // two.
    g.append(source);
    (*source->geometry->drawablePolylines)[0].vertices->push_back({5, 5, 5});
    ASSERT_EQ(g.drawablePolylines->size(), 1u);
    EXPECT_EQ((*g.drawablePolylines)[0].vertices->size(), 2u);
    EXPECT_EQ(g.meshTextVertices->size(), 2u);
}

TEST(DrawableGeometry, TranslationMovesEveryPositionAndMapsTextThroughTheZOnePlane) {
    DrawableGeometry g;
    g.append(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    g.append(DrawablePolyline({3, 1, 1}, {}, 1, 0, {{0, 0, 0}, {1, 1, 1}}));
    g.append(MeshSymbolVertex{{1, 1, 1}, 2});
    g.append(MeshToolTip{{0, 0, 0}, "10 mm"});
    g.append(MeshContourTriangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}, {8, 1, 1}});
    MeshTextVertex t;
    t.position = {0, 0};
    t.textureCoordinate = {0.5f, 0.5f};
    g.append(std::vector<MeshTextVertex>{t});

    // Text vertices are two-dimensional, and both their position and their texture coordinate go
    // through the matrix: (0.5, 0.5) moved by (1, 2) becomes (1.5, 2.5).
    g.transform(translation({1, 2, 3}));
    auto const& tri = (*g.meshElementTriangles)[0];
    expectNear(tri.p0, {1, 2, 3});
    expectNear(tri.p2, {1, 3, 3});
    expectNear(tri.normal0, kUp);  // a translation never moves a normal
    expectNear((*(*g.drawablePolylines)[0].vertices)[1], {2, 3, 4});
    expectNear((*g.meshSymbolVertices)[0].position, {2, 3, 4});
    expectNear((*g.meshToolTips)[0].position, {1, 2, 3});
    expectNear((*g.meshContourTriangles)[0].p1, {2, 2, 3});
    auto const& text = (*g.meshTextVertices)[0];
    EXPECT_FLOAT_EQ(text.position.x, 1);
    EXPECT_FLOAT_EQ(text.position.y, 2);
    EXPECT_FLOAT_EQ(text.textureCoordinate.x, 1.5f);
    EXPECT_FLOAT_EQ(text.textureCoordinate.y, 2.5f);
}

TEST(DrawableGeometry, NonUniformScaleKeepsNormalsUnitAndPerpendicular) {
    DrawableGeometry g;
    const float3 n = simd::normalize(float3{1, 1, 0});
    g.append(triangle({0, 0, 0}, {1, -1, 0}, {0, 0, 1}, {4, 1, 1}, n));
    // The edge (1, -1, 0) becomes (2, -1, 0). Multiplying the normal by the same matrix would give
    // a direction along (2, 1, 0), whose dot product with that edge is 3. Dividing by the scale
    // instead gives (0.5, 1, 0) and a dot product of 0, after which the length must be brought
    // back to 1.
    g.transform(scale({2, 1, 1}));
    auto const& t = (*g.meshElementTriangles)[0];
    EXPECT_NEAR(simd::length(t.normal0), 1.0f, 1e-6f);
    EXPECT_NEAR(simd::dot(t.normal0, t.p1 - t.p0), 0.0f, 1e-6f);
    EXPECT_NEAR(simd::dot(t.normal0, t.p2 - t.p0), 0.0f, 1e-6f);
}

TEST(DrawableGeometry, MirroredCopyKeepsWindingUnitNormalsAndReplacesOnlyTheElementId) {
    auto source = std::make_shared<DrawableGeometry>();
    source->append(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {4, 7, 9}));
    source->append(MeshContourTriangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}, {8, 7, 2}});
    source->append(DrawablePolyline({3, 7, 5}, {}, 1, 1, {{0, 0, 1}, {1, 0, 1}}));
    DrawableGeometry copy;
    // The scale applies first and then the shift, so z becomes 5 - z: the triangles at 0 land at 5
    // and the polyline at 1 lands at 4.
    const float4x4 mirrorZ = translation({0, 0, 5}) * scale({1, 1, -1});
    copy.applyMirroSetElementIdAndAppend(mirrorZ, 42, source);

    auto const& t = (*copy.meshElementTriangles)[0];
    expectNear(t.p0, {1, 0, 5});  // m * p1
    expectNear(t.p1, {0, 0, 5});  // m * p0
    expectNear(t.p2, {0, 1, 5});
    // A mirror reverses the winding. With the first two corners swapped, the cross product of (-1,
    // 0, 0) and (-1, 1, 0) is (0, 0, -1), the same way the mirrored normal points; unswapped
    // corners would give (0, 0, 1).
    const float3 windingNormal = simd::normalize(simd::cross(t.p1 - t.p0, t.p2 - t.p0));
    for (float3 n : {t.normal0, t.normal1, t.normal2}) {
        EXPECT_NEAR(simd::length(n), 1.0f, 1e-6f);
        expectNear(n, windingNormal);
    }
    EXPECT_EQ(t.zephanId, ZephanId(4, 42, 9));

    auto const& c = (*copy.meshContourTriangles)[0];
    expectNear(c.p1, {1, 0, 5});  // contour corners keep their order
    EXPECT_EQ(c.zephanId, ZephanId(8, 42, 2));
    auto const& p = (*copy.drawablePolylines)[0];
    EXPECT_EQ(p.zephanId, ZephanId(3, 42, 5));
    expectNear((*p.vertices)[0], {0, 0, 4});
    // The source is left as it was.
    expectNear((*source->meshElementTriangles)[0].p0, {0, 0, 0});
    expectNear((*(*source->drawablePolylines)[0].vertices)[0], {0, 0, 1});
}

TEST(DrawableGeometry, TransformedCopyOfItselfDoublesOnce) {
    auto g = std::make_shared<DrawableGeometry>();
    g->append(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    // Source and destination are the same object here. A loop that ran to the live end of the
    // vector would keep finding its own additions, and references into it could dangle as it
    // grows, so the append must work from the original count.
    g->applyTransformSetElementIdAndAppend(translation({0, 0, 1}), 3, g);
    ASSERT_EQ(g->meshElementTriangles->size(), 2u);
    expectNear((*g->meshElementTriangles)[1].p0, {0, 0, 1});
}

TEST(DrawableGeometry, RecolouringTouchesOnlyOpaqueTriangles) {
    DrawableGeometry g;
    g.append(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    g.append(TransparentMeshElementTriangle{{}, {}, {}, {}, {}, {}, {0, 0, 1, 0.5f}, {}});
    g.setMeshElementTriangleColor({0, 1, 0});
    EXPECT_EQ((*g.meshElementTriangles)[0].color, float4(0, 1, 0, 1));
    EXPECT_EQ((*g.transparentMeshElementTriangles)[0].color, float4(0, 0, 1, 0.5f));
}

TEST(DrawableGeometry, BoundingBoxRules) {
    DrawableGeometry g;
    EXPECT_FALSE(g.visibleBoundingBox(float4x4::identity()));
    // Symbols, tooltips and text do not count towards the visible box, so a container holding
    // nothing else has no box at all.
    g.append(MeshSymbolVertex{{9, 9, 9}, 0});
    g.append(MeshToolTip{{9, 9, 9}, "x"});
    g.append(std::vector<MeshTextVertex>(1));
    EXPECT_FALSE(g.visibleBoundingBox(float4x4::identity()));

    g.append(triangle({-5, -5, 0}, {5, 0, 0}, {0, 5, 0}));
    auto triangles = g.visiblePolylineOrTriangleBoundingBox(float4x4::identity());
    ASSERT_TRUE(triangles);
    expectNear(triangles->min, {-5, -5, 0});
    EXPECT_FALSE(g.visiblePolylineBoundingBox(float4x4::identity()));

    g.append(DrawablePolyline({3, 1, 1}, {}, 1, 0, {{0, 0, 0}, {1, 2, 3}}));
    // Once a polyline exists it alone decides this box, so the triangle's corner at -5 no longer
    // shows.
    auto edges = g.visiblePolylineOrTriangleBoundingBox(float4x4::identity());
    expectNear(edges->min, {0, 0, 0});
    expectNear(edges->max, {1, 2, 3});

    g.append(MeshContourTriangle{{0, 0, 7}, {0, 0, 7}, {0, 0, 7}, {}, {}});
    // This query joins what the others keep apart: x and y reach from -5 to 5 through the
    // triangle, while z = 7 comes from the contour triangle alone.
    auto all = g.visibleBoundingBox(float4x4::identity());
    expectNear(all->min, {-5, -5, 0});
    expectNear(all->max, {5, 5, 7});

    // A projective matrix: w = z, so (1, 2, 3) lands at (1/3, 2/3, 1).
    float4x4 projective = float4x4::identity();
    projective[2].w = 1;
    projective[3].w = 0;
    DrawableGeometry p;
    p.append(DrawablePolyline({3, 1, 1}, {}, 1, 0, {{1, 2, 3}, {2, 2, 2}}));
    // Each vertex is divided by its w before the minimum and maximum are taken: (2, 2, 2) lands at
    // (1, 1, 1). Boxing first and dividing later would mix coordinates from different depths.
    auto box = p.visiblePolylineBoundingBox(projective);
    expectNear(box->min, {1.0f / 3, 2.0f / 3, 1});
    expectNear(box->max, {1, 1, 1});
}

TEST(DrawableGeometry, RayTriangleTest) {
    const float3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    struct Case {
        double3 origin, direction;
        std::optional<float> t;
    };
    const Case cases[] = {
        {{0.25, 0.25, 1}, {0, 0, -1}, 1.0f},    // from the front
        {{0.25, 0.25, -2}, {0, 0, 1}, 2.0f},    // from the back: no culling
        {{0.25, 0.25, 1}, {0, 0, 1}, -1.0f},    // pointing away: negative t
        {{0.9, 0.9, 1}, {0, 0, -1}, {}},        // outside (u + v > 1)
        {{-0.1, 0.5, 1}, {0, 0, -1}, {}},       // outside (u < 0)
        {{-1, 0.25, 0}, {1, 0, 0}, {}},         // edge-on
    };
    for (auto const& k : cases) {
        auto t = intersectRayTriangle(k.origin, k.direction, a, b, c);
        ASSERT_EQ(t.has_value(), k.t.has_value());
        if (t) {
            EXPECT_FLOAT_EQ(*t, *k.t);
        }
    }
    EXPECT_FALSE(intersectRayTriangle({0, 0, 1}, {0, 0, -1}, a, a, b));  // degenerate
}

TEST(DrawableGeometry, TrianglePickKeepsTheNearestAndTheEarlierOnTies) {
    DrawableGeometry g;
    g.append(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {4, 1, 1}));
    g.append(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {4, 1, 2}));
    g.append(triangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {4, 1, 3}));
    // This one lies ahead of both rays, at parameter 3 for the first and 1 for the second, yet the
    // second finds nothing: the triangle pick does not read transparent triangles.
    g.append(TransparentMeshElementTriangle{{0, 0, 2}, kUp, {1, 0, 2}, kUp, {0, 1, 2}, kUp, {}, {4, 1, 4}});

    auto hit = g.pickFromTriangleBuffer(ray({0.2, 0.2, -1}, {0, 0, 1}));
    ASSERT_TRUE(hit);
    // The first two triangles coincide at parameter 1, so a later one must be strictly nearer to
    // replace the current hit.
    EXPECT_EQ(hit->zephanId, ZephanId(4, 1, 1));
    EXPECT_DOUBLE_EQ(hit->rayParameter, 1.0);
    EXPECT_DOUBLE_EQ(hit->distanceToRay, 0.0);
    EXPECT_NEAR(hit->point.z, 0.0, 1e-12);

    // Starting on the far triangle, looking away: the one it stands on and those behind are not hit.
    EXPECT_FALSE(g.pickFromTriangleBuffer(ray({0.2, 0.2, 1}, {0, 0, 1})));
    EXPECT_FALSE(g.pickFromContourBuffer(ray({0.2, 0.2, -1}, {0, 0, 1})));
}

TEST(DrawableGeometry, PolylinePickScalesTheToleranceWithDepth) {
    // Perspective-like camera: w = z.
    float4x4 camera = float4x4::identity();
    camera[2].w = 1;
    camera[3].w = 0;
    DrawableGeometry g;
    // Segments at depth 2 (twice the origin's depth 1), 0.15 and 0.25 off the ray.
    g.append(DrawablePolyline({3, 1, 1}, {}, 1, 0, {{0.15f, -1, 2}, {0.15f, 1, 2}}));
    g.append(DrawablePolyline({3, 1, 2}, {}, 1, 0, {{0.25f, -1, 2}, {0.25f, 1, 2}}));
    g.append(DrawablePolyline({3, 1, 3}, {}, 1, 0, {{0, 0, 1.5f}}));  // a single point is never hit
    TouchEvent e = ray({0, 0, 1}, {0, 0, 1}, 0.1);
    e.cameraMatrix = camera;
    auto hit = g.pickFromPolylineBuffer(e);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->zephanId, ZephanId(3, 1, 1));
    EXPECT_NEAR(hit->distanceToRay, 0.15, 1e-6);
    EXPECT_NEAR(hit->rayParameter, 1.0, 1e-6);
    // The tolerance grows with w: 0.1 times 2 / 1 is 0.2, which takes in the offset 0.15 and
    // leaves out 0.25.
    EXPECT_NEAR(hit->tolerance, 0.2, 1e-9);

    // The same offset at the origin's own depth is out of reach.
    DrawableGeometry near;
    near.append(DrawablePolyline({3, 1, 1}, {}, 1, 0, {{0.15f, -1, 1.0f}, {0.15f, 1, 1.0f}}));
    EXPECT_FALSE(near.pickFromPolylineBuffer(e));
}

TEST(DrawableGeometry, ClosestPointOnSegmentToRay) {
    const double3 o{0, 0, 0}, d{0, 0, 1};
    // Parallel to the ray: the midpoint.
    auto mid = closestPointOnSegmentToRay(o, d, {1, 0, 0}, {1, 0, 4});
    // All points of a parallel segment are equally near, so there is no unique solution and the
    // middle is chosen: z = (0 + 4) / 2.
    EXPECT_EQ(mid, double3(1, 0, 2));
    // Nearest approach beyond an end: that end.
    auto end = closestPointOnSegmentToRay(o, d, {1, 0, 0}, {3, 0, 0});
    // The infinite line passes closest at x = 0, outside the segment's 1 to 3, so the result is
    // held at the start point.
    EXPECT_EQ(end, double3(1, 0, 0));
    // Crossing in front of the ray: the crossing point.
    auto cross = closestPointOnSegmentToRay(o, d, {-1, 0, 5}, {1, 0, 5});
    EXPECT_NEAR(cross.x, 0, 1e-12);
    EXPECT_NEAR(cross.z, 5, 1e-12);
}

TEST(DrawableGeometry, StatsCountPolylineVertices) {
    DrawableGeometry g;
    g.append(DrawablePolyline({3, 1, 1}, {}, 1, 0, std::vector<float3>(3)));
    g.append(DrawablePolyline({3, 1, 2}, {}, 1, 0, std::vector<float3>(5)));
    g.append(std::vector<MeshContourTriangle>(4));
    auto s = g.stats();
    EXPECT_EQ(s.drawablePolylineVertexCount, 8u);
    EXPECT_EQ(s.meshContourTriangleCount, 4u);
    EXPECT_EQ(s.workplaneCount, 0u);
}

// Past a few tens of thousands of triangles the mapping runs in chunks on several
// threads: every triangle must still be moved once, in place, and copies appended in order.
TEST(DrawableGeometry, LargeArraysAreMovedAndCopiedWhole) {
    constexpr int kCount = 100'001;
    auto source = std::make_shared<DrawableGeometry>();
    // Both x and the topology number carry the index, which exposes a lost, repeated or misplaced
    // triangle. The indices stay far below 2^24, so a float holds them exactly and the comparisons
    // can be exact.
    for (int i = 0; i < kCount; ++i)
        source->append(triangle({float(i), 0, 0}, {float(i), 1, 0}, {float(i), 0, 1}, {4, 1, uint32_t(i)}));
    DrawableGeometry copy;
    copy.append(triangle({-1, 0, 0}, {-1, 1, 0}, {-1, 0, 1}));
    copy.applyMirroSetElementIdAndAppend(translation({0, 0, 2}), 9, source);
    // Moved after the copy was taken. A y of exactly 3 also shows that no triangle was shifted
    // twice at a chunk border, which would give 6.
    source->transform(translation({0, 3, 0}));

    ASSERT_EQ(source->meshElementTriangles->size(), size_t(kCount));
    ASSERT_EQ(copy.meshElementTriangles->size(), size_t(kCount + 1));
    for (int i = 0; i < kCount; ++i) {
        auto const& moved = (*source->meshElementTriangles)[i];
        auto const& copied = (*copy.meshElementTriangles)[i + 1];
        ASSERT_EQ(moved.p0.x, float(i));
        ASSERT_EQ(moved.p0.y, 3.0f);
        ASSERT_EQ(moved.zephanId.topologyId, uint32_t(i));
        ASSERT_EQ(copied.p1.x, float(i));  // mirrored copies swap their first two corners
        ASSERT_EQ(copied.p1.z, 2.0f);
        ASSERT_EQ(copied.zephanId, ZephanId(4, 9, uint32_t(i)));
    }
}
