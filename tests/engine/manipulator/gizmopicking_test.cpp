// The edge test of handle meshes: tolerance scaled by depth with the boundary
// included, end-on segments measured at their middle, the nearest edge's distance.
#include "engine/manipulator/gizmopicking.h"

#include "engine/manipulator/gizmomeshmanager.h"
#include "engine/manipulator/symbol3d.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace zp::test {
namespace {

// Builds a symbol from bare corner triples, one triangle each; normals and colour are fixed
// because these tests are about edges only.
Symbol3D symbolOf(std::vector<std::array<float3, 3>> const& corners) {
    Symbol3D s;
    for (auto const& c : corners)
        s.triangles->push_back(OverlappedMeshTriangle{c[0], {0, 0, 1}, c[1], {0, 0, 1}, c[2], {0, 0, 1}, {1, 1, 1, 1},
                                                      kGizmoZephanId});
    return s;
}

// A camera whose clip depth w grows by one per unit along -z, plus offset.
float4x4 depthCamera(float offset) {
    // The w components of the columns form the bottom row, so w = -z + offset: with offset 0, a
    // point at z = -4 has w 4 and one at z = 0 has w 0.
    float4x4 c = float4x4::identity();
    c[2].w = -1;
    c[3].w = offset;
    return c;
}

// The ray runs parallel to z, so its distance to an edge along y that passes it is the difference
// in x alone. With the default identity camera w is 1 everywhere and the tolerance stays unscaled.
TouchEvent downRay(double3 origin, float4x4 camera = float4x4::identity()) {
    TouchEvent e;
    e.rayOrigin = origin;
    e.rayDirection = {0, 0, -1};
    e.cameraMatrix = camera;
    return e;
}

TEST(PickGizmoSymbol3D, AnEdgeExactlyAtTheScaledToleranceHits) {
    // Doubles the model's size, so the edge at x = 0.25 lands at 0.5, exactly on the tolerance;
    // ignoring the matrix would give 0.25 instead.
    float4x4 doubled = float4x4::identity();
    doubled[0].x = doubled[1].y = doubled[2].z = 2;
    struct Case {
        const char* what;
        float3 a, b, c;      // the first edge a-b runs along y at distance 'expected' from the ray
        float4x4 model;
        float4x4 camera;
        double3 origin;
        double tolerance;
        std::optional<double> expected;
    };
    // In the deeper cases w is 1 at the origin and 4 at the edge, so a tolerance of 0.5 grows to
    // 2.0 and still hits, while 0.49 grows to 1.96 and misses an edge at 2. With the origin on the
    // camera plane its w is 0 and there is no ratio to scale by, so even an edge the ray passes
    // through is a miss.
    const std::vector<Case> cases = {
        {"flat, on the boundary", {0.5f, -1, 0}, {0.5f, 1, 0}, {2, 0, 0}, float4x4::identity(), float4x4::identity(), {0, 0, 10}, 0.5, 0.5},
        {"flat, just outside", {0.5f, -1, 0}, {0.5f, 1, 0}, {2, 0, 0}, float4x4::identity(), float4x4::identity(), {0, 0, 10}, 0.49, std::nullopt},
        {"placed by the model matrix", {0.25f, -1, 0}, {0.25f, 1, 0}, {1, 0, 0}, doubled, float4x4::identity(), {0, 0, 10}, 0.5, 0.5},
        {"four times deeper than the origin", {2, -1, -4}, {2, 1, -4}, {5, 0, -4}, float4x4::identity(), depthCamera(0), {0, 0, -1}, 0.5, 2.0},
        {"deeper, just outside", {2, -1, -4}, {2, 1, -4}, {5, 0, -4}, float4x4::identity(), depthCamera(0), {0, 0, -1}, 0.49, std::nullopt},
        {"origin on the camera plane", {0, -1, -4}, {0, 1, -4}, {5, 0, -4}, float4x4::identity(), depthCamera(0), {0, 0, 0}, 0.5, std::nullopt},
    };
    for (auto const& c : cases) {
        const auto symbol = symbolOf({{c.a, c.b, c.c}});
        auto e = downRay(c.origin, c.camera);
        // Compares exactly, which works because the hit distances 0.5 and 2 have exact binary
        // forms; an empty expected value stands for a miss.
        EXPECT_EQ(pickGizmoSymbol3D(symbol, c.model, e, e.rayDirection, c.tolerance), c.expected) << c.what;
    }
}

TEST(PickGizmoSymbol3D, TheNearestEdgeWithinToleranceGivesTheDistanceWhateverTheOrder) {
    // Both edges lie within the tolerance of 0.5. The ray passes inside the nearer triangle, yet
    // the expected distance is the 0.1 to its edge, not zero.
    const std::array<float3, 3> farther{float3{0.4f, -1, 0}, float3{0.4f, 1, 0}, float3{3, 0, 0}};
    const std::array<float3, 3> nearer{float3{0.1f, -1, 0}, float3{0.1f, 1, 0}, float3{-3, 0, 0}};
    auto e = downRay({0, 0, 10});
    for (auto const& symbol : {symbolOf({farther, nearer}), symbolOf({nearer, farther})}) {
        const auto hit = pickGizmoSymbol3D(symbol, float4x4::identity(), e, e.rayDirection, 0.5);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(*hit, 0.1, 1e-6);
    }
    // A symbol without triangles and a null symbol both give no hit, even with a huge tolerance.
    EXPECT_FALSE(pickGizmoSymbol3D(Symbol3D{}, float4x4::identity(), e, e.rayDirection, 100));
    EXPECT_FALSE(pickGizmoSymbol3D(std::shared_ptr<Symbol3D>{}, float4x4::identity(), e, e.rayDirection, 100));
}

TEST(ClosestPointOnSegmentToRay, EndOnSegmentsGiveTheirMiddleOthersTheNearestPoint) {
    // The direction has length 2, so the expected points also show that it need not be a unit
    // vector. For the segment parallel to the ray all points are equally near, and the middle
    // settles the choice.
    const float3 o{0, 0, 10}, d{0, 0, -2};
    struct Case {
        float3 a, b, expected;
    };
    const std::vector<Case> cases = {
        {{1, 0, 0}, {1, 0, -2}, {1, 0, -1}},   // along the ray: its middle
        {{-1, 2, 0}, {1, 2, 0}, {0, 2, 0}},    // across the ray
        {{1, 0, 0}, {3, 0, 0}, {1, 0, 0}},     // nearest at its start
        {{3, 0, 5}, {1, 0, 5}, {1, 0, 5}},     // nearest at its end
    };
    for (auto const& c : cases) EXPECT_EQ(closestPointOnSegmentToRay(o, d, c.a, c.b), c.expected);
}

}  // namespace
}  // namespace zp::test
