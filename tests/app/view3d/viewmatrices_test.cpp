/*
 * Fixes the matrix conventions the 3D view relies on, with small cases that can be worked out by
 * hand. Matrices are indexed by column, so m[3] is the translation, and they multiply column
 * vectors; the camera looks along -z. The pick rays are tested on a simple camera on the z axis,
 * the other functions directly. No engine, settings or window is involved.
 */
#include "app/view3d/cameras.h"
#include "app/view3d/viewmatrices.h"
#include "tests/app/view3d/matrixexpect.h"

#include <gtest/gtest.h>

using namespace view3d;
using view3d::test::near;

namespace {

// A camera 3 units up the z axis with a 45 degree opening. The scale acts on world points before
// lookAt does, so 0.5 has the effect of an eye at 6 in world units: everything looks half as
// large.
ViewMatrices perspectiveView(float scale) {
    ViewMatrices m;
    m.projectionMatrix = PerspectiveCamera(0.785398f, 1, 0.0001f, 100).projectionMatrix();
    m.viewMatrix = lookAt({0, 0, 3}, {0, 0, 0}, {0, 1, 0}) * uniformScale(scale);
    // The product is stored beside its factors and does not follow them, so it is set after both.
    m.projectionViewModelMatrix = m.projectionMatrix * m.viewMatrix * m.modelMatrix;
    m.perspective = true;
    return m;
}

}  // namespace

TEST(ViewMatrices, LookAtIsRightHandedAndPutsTheEyeAtTheOrigin) {
    EXPECT_EQ(lookAt({0, 0, 3}, {0, 0, 0}, {0, 1, 0}), translation({0, 0, -3}));

    const float3 eye{-2, -2, 2};
    const float4x4 v = lookAt(eye, {0, 0, 0}, {0, 0, 1});
    // Exactly the eye must land at the origin. The centre then lies at its distance, the square
    // root of 12 or about 3.464, at z = -3.464.
    EXPECT_TRUE(near((v * simd::float4(eye, 1)).xyz(), {0, 0, 0}, 1e-6f));
    // The centre lies straight ahead, along -z.
    const float3 centre = (v * simd::float4(0, 0, 0, 1)).xyz();
    EXPECT_TRUE(near(centre, {0, 0, -simd::length(eye)}, 1e-6f));
    // World up stays up on screen.
    EXPECT_GT((v * simd::float4(0, 0, 1, 0)).y, 0);
}

TEST(ViewMatrices, CentreRayRunsThroughTheCentresOfNearAndFarPlanes) {
    const ViewMatrices m = perspectiveView(1);
    const PickRay ray = m.pickRay({400, 300}, {800, 600});
    EXPECT_TRUE(near(ray.direction, {0, 0, -1}, 1e-5f));
    EXPECT_NEAR(ray.origin.x, 0, 1e-6);
    EXPECT_NEAR(ray.origin.y, 0, 1e-6);
    // Rays start on the near plane, 0.0001 in front of the eye at 3, so at 2.9999.
    EXPECT_NEAR(ray.origin.z, 3 - 0.0001f, 1e-4);
    EXPECT_NEAR(simd::length(ray.direction), 1, 1e-6);
}

TEST(ViewMatrices, PickToleranceIsTheNearPlaneSizeOfTenPointsAndGrowsWhenZoomedOut) {
    const ViewMatrices close = perspectiveView(1);
    const PickRay a = close.pickRay({400, 300}, {800, 600});
    // Ten points along both axes, so the tolerance is the diagonal. With the near plane 0.0000414
    // from centre to edge, ten points are 1.04e-6 across and 1.38e-6 upwards, together 1.73e-6;
    // the allowed error of 1e-9 is well below that.
    const PickRay shifted = close.pickRay({390, 290}, {800, 600});
    EXPECT_NEAR(a.tolerance, simd::distance(a.origin, shifted.origin), 1e-9);
    // Half the scale doubles the world size of a point on the near plane, and the tolerance with
    // it.
    const PickRay b = perspectiveView(0.5f).pickRay({400, 300}, {800, 600});
    EXPECT_NEAR(b.tolerance, 2 * a.tolerance, 1e-3 * a.tolerance);
}

// The shaders receive the upper-left block times the translation, negated (not the
// transposed block): the eye only for views without rotation.
TEST(ViewMatrices, CameraPositionIsTheNegatedBlockTimesTranslation) {
    // The block is twice the identity and the translation (1, 2, 3), which gives -(2, 4, 6).
    EXPECT_TRUE(near(cameraPosition(translation({1, 2, 3}) * uniformScale(2)), {-2, -4, -6}, 0));
    const float4x4 quarter = lookAt({0, 0, 0}, {1, 0, 0}, {0, 0, 1});  // rows (0,-1,0), (0,0,1), (-1,0,0)
    float4x4 v = quarter;
    // Gives the pure rotation a translation. The expected result is (2, -3, 1), while the
    // transposed block would give (3, 1, -2), so this case tells the two apart.
    v[3] = {1, 2, 3, 1};
    EXPECT_TRUE(near(cameraPosition(v), -(quarter[0].xyz() * 1.0f + quarter[1].xyz() * 2.0f + quarter[2].xyz() * 3.0f), 0));
}

TEST(ViewMatrices, TextFormPrintsRowsInColumnOrder) {
    float4x4 m = float4x4::identity();
    // Column 3, row 0: in the text it stands at the end of the first row.
    m[3].x = 12.5f;
    EXPECT_EQ(matrixText(m),
              "\n[\n"
              " [     1.000,     0.000,     0.000,    12.500]\n"
              " [     0.000,     1.000,     0.000,     0.000]\n"
              " [     0.000,     0.000,     1.000,     0.000]\n"
              " [     0.000,     0.000,     0.000,     1.000]\n"
              "]");
}

TEST(ViewMatrices, DoubleMatricesConvertElementByElement) {
    simd::double4x4 d = simd::double4x4::identity();
    d[3] = {0.1, 0.2, 0.3, 1};
    // Off the diagonal and on one side only, so a conversion that swapped rows and columns would
    // be caught.
    d[0].y = 1e-9;
    const float4x4 f = toFloatMatrix(d);
    EXPECT_EQ(f[3], (simd::float4{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(f[0].y, 1e-9f);
}
