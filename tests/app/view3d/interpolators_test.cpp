#include "app/view3d/interpolators.h"
#include "app/view3d/viewmatrices.h"
#include "tests/app/view3d/matrixexpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace view3d;
using view3d::test::near;

namespace {

ViewMatrixInterpolator moveAlongX(std::optional<double> start) {
    ViewMatrixInterpolator i;
    i.decomposedM1 = DecomposedMatrix::of(float4x4::identity());
    i.final = translation({1, 0, 0}) * uniformScale(3);
    i.decomposedM2 = DecomposedMatrix::of(i.final);
    i.finalScale = {3, 3, 3};
    i.duration = 0.3;
    i.start = start;
    return i;
}

}  // namespace

TEST(ViewMatrixInterpolator, EasesBySineAndEndsExactly) {
    const ViewMatrixInterpolator i = moveAlongX(100.0);
    const auto half = i.currentValue(100.15);
    const float e = float(std::sin(M_PI / 4));
    EXPECT_NEAR(half.matrix[3].x, e, 1e-6);
    EXPECT_NEAR(half.scale.x, 1 + 2 * e, 1e-6);

    for (double now : {100.3, 100.31, 500.0}) {
        const auto end = i.currentValue(now);
        EXPECT_EQ(end.matrix, i.final);
        EXPECT_EQ(end.scale, i.finalScale);
    }
    const auto idle = moveAlongX(std::nullopt).currentValue(100.15);
    EXPECT_EQ(idle.matrix, i.final);
}

TEST(ViewMatrixInterpolator, WithoutBothDecompositionsJumpsToTheEnd) {
    ViewMatrixInterpolator i = moveAlongX(0.0);
    i.decomposedM1.reset();
    EXPECT_EQ(i.currentValue(0.1).matrix, i.final);
}

TEST(ViewMatrixInterpolator, OppositeQuaternionsOfOneRotationTakeTheShortWay) {
    ViewMatrixInterpolator i;
    const Quaternion a = quaternionFromAngleAxis(0.2f, {0, 0, 1});
    const Quaternion b = quaternionFromAngleAxis(0.4f, {0, 0, 1});
    DecomposedMatrix d1, d2;
    d1.quaternion = a;
    d2.quaternion = Quaternion::fromComponents(-b.components());  // the same turn as b
    i.decomposedM1 = d1;
    i.decomposedM2 = d2;
    i.final = d2.matrix();
    i.duration = 1;
    i.start = 0.0;
    // Every step stays between 0.2 and 0.4 radians about z.
    for (double t : {0.1, 0.5, 0.9}) {
        const float4x4 m = i.currentValue(t).matrix;
        const float angle = std::atan2(m[0].y, m[0].x);
        EXPECT_GE(angle, 0.2f - 1e-5f);
        EXPECT_LE(angle, 0.4f + 1e-5f);
    }
}

TEST(ProjectionMatrixInterpolator, CoversFifteenSixteenthsAtHalfTimeAndEndsExactly) {
    ProjectionMatrixInterpolator p;
    p.m1 = uniformScale(0);
    p.m2 = uniformScale(16);
    p.duration = 1.0;
    p.start = 10.0;
    EXPECT_NEAR(p.currentValue(10.5)[0].x, 16 * 0.9375f, 1e-5);
    EXPECT_EQ(p.currentValue(11.0), p.m2);
    EXPECT_EQ(p.currentValue(12.0), p.m2);
    p.start.reset();
    EXPECT_EQ(p.currentValue(10.5), p.m2);
}

TEST(Interpolators, AreOverOnceTheirTimeIsExceeded) {
    const ViewMatrixInterpolator i = moveAlongX(1.0);
    EXPECT_FALSE(i.isOver(1.29));
    EXPECT_TRUE(i.isOver(1.31));
}
