/*
 * Checks the quaternion functions mostly by what they do to vectors, within small tolerances, so
 * that q and -q count as the same rotation. Exact comparison is kept for results that must come
 * out without rounding, such as the identity.
 */
#include "app/view3d/quaternion.h"
#include "tests/app/view3d/matrixexpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace view3d;
using view3d::test::near;

// The arc is exact for unit vectors; longer ones only matter through their direction
// when they are opposite.
TEST(Quaternion, ShortestArcTurnsOneDirectionOntoTheOther) {
    struct Case {
        const char* name;
        float3 from, to;
    };
    const Case cases[] = {
        {"same", {1, 0, 0}, {1, 0, 0}},
        {"quarter", {1, 0, 0}, {0, 1, 0}},
        {"obtuse", {1, 0, 0}, {-0.9f, 0.1f, 0.3f}},
        {"nearly opposite", {0, 0, 1}, {0.001f, 0, -1}},
        {"opposite along x", {1, 0, 0}, {-1, 0, 0}},
        {"opposite along z", {0, 0, 2}, {0, 0, -2}},
        {"opposite, skew", {0.3f, -0.5f, 0.8f}, {-0.3f, 0.5f, -0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opposite means a cosine below -0.999. "Obtuse" has dot -0.9 against lengths 1 and 0.954,
        // so it is normalised first; "nearly opposite" has -1 against 1.0000005 and goes in as it
        // stands.
        const bool opposite = simd::dot(c.from, c.to) < -0.999f * simd::length(c.from) * simd::length(c.to);
        const Quaternion q = normalized(opposite ? shortestArc(c.from, c.to)
                                                 : shortestArc(simd::normalize(c.from), simd::normalize(c.to)));
        EXPECT_NEAR(length(q), 1, 1e-6);
        EXPECT_TRUE(near(rotate(q, simd::normalize(c.from)), simd::normalize(c.to), 2e-5f));
    }
}

TEST(Quaternion, OppositeDirectionsTurnAboutAnAxisBuiltFromTheSmallestComponent) {
    // (0, 1, 1): x is smallest, so the axis is normalise(from x (1, 0, 0)).
    const Quaternion q = shortestArc({0, 1, 1}, {0, -1, -1});
    EXPECT_TRUE(near(q.vector(), simd::normalize(float3{0, 1, -1}), 1e-6f));
    // A half turn has w = cos 90° = 0. The exact comparison leaves no room for a rounded cosine.
    EXPECT_EQ(q.w, 0);
    // Ties go to x first: (1, 1, 1) x (1, 0, 0) = (0, 1, -1).
    EXPECT_TRUE(near(shortestArc({1, 1, 1}, {-1, -1, -1}).vector(), simd::normalize(float3{0, 1, -1}), 1e-6f));
}

TEST(Quaternion, ProductAppliesTheRightFactorFirst) {
    const Quaternion aboutZ = quaternionFromAngleAxis(float(M_PI / 2), {0, 0, 1});
    const Quaternion aboutX = quaternionFromAngleAxis(float(M_PI / 2), {1, 0, 0});
    // y -> (about x) -> z -> (about z) -> z
    EXPECT_TRUE(near(rotate(aboutZ * aboutX, {0, 1, 0}), {0, 0, 1}, 1e-6f));
    // y -> (about z) -> -x -> (about x) -> -x
    EXPECT_TRUE(near(rotate(aboutX * aboutZ, {0, 1, 0}), {-1, 0, 0}, 1e-6f));
}

TEST(Quaternion, RotationMatrixAgreesWithRotatingVectors) {
    // The components have length 0.9, so they must be normalised to give a rotation.
    const Quaternion q = normalized(Quaternion{0.2f, -0.4f, 0.6f, 0.5f});
    const float4x4 m = rotationMatrix(q);
    for (float3 v : {float3{1, 0, 0}, float3{0, 1, 0}, float3{0.3f, -2, 5}}) {
        EXPECT_TRUE(near((m * simd::float4(v, 1)).xyz(), rotate(q, v), 1e-5f));
    }
    // The last column holds the translation, which a pure rotation must leave at exactly zero.
    EXPECT_EQ(m[3], (simd::float4{0, 0, 0, 1}));
    EXPECT_EQ(rotationMatrix(Quaternion::identity()), float4x4::identity());
}

TEST(Quaternion, RebuildingKeepsTheRotationAndTurnsNothingIntoTheIdentity) {
    // With a zero vector part there is no axis to recover, whatever w is.
    EXPECT_EQ(rebuiltFromAngleAxis({0, 0, 0, 0.7f}), Quaternion::identity());
    const Quaternion q = normalized(Quaternion{0.1f, 0.2f, -0.3f, 0.9f});
    const Quaternion r = rebuiltFromAngleAxis(q);
    EXPECT_TRUE(near(rotate(r, {1, 2, 3}), rotate(q, {1, 2, 3}), 1e-5f));
    // Length zero must give the identity, not a division by zero.
    EXPECT_EQ(normalized(Quaternion{0, 0, 0, 0}), Quaternion::identity());
}
