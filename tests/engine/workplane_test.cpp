/*
 * Checks the axes and matrices of a Workplane after each way of making or changing it. expectNear
 * compares vectors to within 1e-12, and expectInverse multiplies toWorld by toLocal and expects
 * the identity, which catches a change that updates only one of the two.
 */
#include "engine/workplane.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {
void expectNear(double3 a, double3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}
void expectInverse(const Workplane& w) {
    const double4x4 r = w.toWorld * w.toLocal;
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(r[c][k], c == k ? 1.0 : 0.0, 1e-12);
}
}  // namespace

TEST(Workplane, FromOriginAndNormal) {
    // For normals along z the reference is y, so x = y × n: the normal (0, 0, -1) gives x = (-1,
    // 0, 0), and y stays (0, 1, 0).
    struct Case {
        double3 normal, x, y;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
        // Reference z: x = z × n, and y never points down.
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        auto w = Workplane::fromOriginAndNormal({1, 2, 3}, c.normal);
        expectNear(w.xAxis, c.x);
        expectNear(w.yAxis, c.y);
        // The normal of length 5 comes back with length 1.
        expectNear(w.normal, simd::normalize(c.normal));
        expectNear(w.origin, {1, 2, 3});
        expectInverse(w);
    }
}

TEST(Workplane, OtherMakersKeepMatricesInverse) {
    // Neither vector has unit length: (0, 3, 0) × (0, 0, 2) is (6, 0, 0), which is normalised to
    // (1, 0, 0).
    auto w = Workplane::fromOriginNormalAndUp({0, 0, 1}, {0, 0, 2}, {0, 3, 0});
    expectNear(w.xAxis, {1, 0, 0});  // up × normal
    expectNear(w.yAxis, {0, 1, 0});
    expectInverse(w);
    auto v = Workplane::fromOriginXAxisAndNormal({0, 0, 0}, {0, 2, 0}, {1, 0, 0});
    expectNear(v.yAxis, {0, 0, 1});  // normal × x
    v.setOrigin({4, 5, 6});
    // Moving the origin must also renew the matrices, so the local zero point maps to the new
    // origin.
    expectNear((v.toWorld * double4(0, 0, 0, 1)).xyz(), {4, 5, 6});
    expectInverse(v);
}

TEST(Workplane, TransformedCarriesOriginAsPointAndAxesAsDirections) {
    // A quarter turn about z followed by a shift, and a uniform scale that stays unnormalised.
    double4x4 turn = double4x4::identity();
    turn[0] = {0, 1, 0, 0};
    turn[1] = {-1, 0, 0, 0};
    turn[3] = {10, 20, 30, 1};
    double4x4 scale = double4x4::identity();
    scale[0].x = scale[1].y = scale[2].z = 2;
    const auto w = Workplane::fromAxes({1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});

    const auto turned = w.transformed(turn);
    // The origin (1, 0, 0) turns to (0, 1, 0) and is then shifted by (10, 20, 30); the axes turn
    // but take no shift.
    expectNear(turned.origin, {10, 21, 30});
    expectNear(turned.xAxis, {0, 1, 0});
    expectNear(turned.yAxis, {0, 0, 1});
    expectNear(turned.normal, {1, 0, 0});
    expectInverse(turned);

    const auto scaled = w.transformed(scale);
    expectNear(scaled.origin, {2, 0, 0});
    expectNear(scaled.xAxis, {2, 0, 0});
    expectNear(scaled.normal, {0, -2, 0});
    expectInverse(scaled);

    // Exact equality: an identity transformation may not round anything.
    EXPECT_EQ(w.transformed(double4x4::identity()), w);
}
