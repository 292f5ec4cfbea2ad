#include "app/view3d/decomposedmatrix.h"
#include "app/view3d/gizmo.h"
#include "tests/app/view3d/matrixexpect.h"
#include "tests/app/view3d/viewfixture.h"

#include <optional>
#include <string>

using namespace view3d;
using namespace view3d::test;

namespace {

class GizmoTest : public ViewFixture {
protected:
    GizmoTest() : parameters(makeParameters()) {}

    Gizmo makeGizmo(std::optional<std::string> part) {
        return Gizmo(
            parameters,
            [this, part](float3 origin, float3 direction) {
                rays.push_back({origin, direction, 0});
                return part;
            },
            settings);
    }

    ViewParameters parameters;
    std::vector<PickRay> rays;
};

}  // namespace

TEST_F(GizmoTest, SquareSitsOppositeTheInterfaceSideWithEdgesInside) {
    struct Case {
        int orientation;
        float safeLeft, left, right;
    };
    const float height = 700;
    for (Case c : {Case{0, 240, 915, 985}, Case{1, 240, 255, 325}}) {
        SCOPED_TRACE(c.orientation);
        settings.setValue("interfaceOrientation", c.orientation);
        const Gizmo gizmo = makeGizmo(std::nullopt);
        const ViewRect safe{c.safeLeft, 0, 1000 - c.safeLeft, height};
        const float2 size{1000, height};
        EXPECT_TRUE(gizmo.hitTest(size, safe, {c.left, height - 130}));
        EXPECT_TRUE(gizmo.hitTest(size, safe, {c.right, height - 60}));
        EXPECT_FALSE(gizmo.hitTest(size, safe, {c.left - 0.1f, height - 100}));
        EXPECT_FALSE(gizmo.hitTest(size, safe, {c.right + 0.1f, height - 100}));
        EXPECT_FALSE(gizmo.hitTest(size, safe, {c.left + 10, height - 59.9f}));
        EXPECT_FALSE(gizmo.hitTest(size, safe, {c.left + 10, height - 130.1f}));
        EXPECT_EQ(gizmo.localPoint({c.left, height - 130}, size, safe), (float2{0, 0}));
        EXPECT_EQ(gizmo.localPoint({c.right, height - 60}, size, safe), (float2{70, 70}));
    }
}

TEST_F(GizmoTest, ClickOnEachPartTurnsToItsStandardView) {
    struct Case {
        const char* part;
        float3 toward;
    };
    const Case cases[] = {
        {"X_Top", {-1, 0, 0}},   {"X_Cylinder", {-1, 0, 0}}, {"X_Bottom", {1, 0, 0}},
        {"Y_Top", {0, -1, 0}},   {"Y_Cylinder", {0, -1, 0}}, {"Y_Bottom", {0, 1, 0}},
        {"Z_Top", {0, 0, -1}},   {"Z_Cylinder", {0, 0, -1}}, {"Z_Bottom", {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        parameters = makeParameters();
        Gizmo gizmo = makeGizmo(c.part);
        EXPECT_EQ(gizmo.click({1000, 700}, {}, {950, 605}), c.part);
        const auto d = DecomposedMatrix::of(parameters.viewMatrix);
        const float4x4 r = rotationMatrix(d->quaternion);
        EXPECT_TRUE(near(float3{-r[0].z, -r[1].z, -r[2].z}, c.toward, 1e-5f));
        EXPECT_FALSE(parameters.perspective);
    }
}

TEST_F(GizmoTest, AClickOnNoPartChangesNothing) {
    Gizmo gizmo = makeGizmo(std::nullopt);
    const float4x4 before = parameters.viewMatrix;
    engine.clear();
    EXPECT_FALSE(gizmo.click({1000, 700}, {}, {950, 605}));
    EXPECT_EQ(parameters.viewMatrix, before);
    EXPECT_TRUE(parameters.perspective);
    EXPECT_FALSE(parameters.viewMatrixInterpolator);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(GizmoTest, ClickRayLooksThroughTheSquareInTheGizmoFrame) {
    parameters.rotateToTopView();
    fakeNow += 2;
    Gizmo gizmo = makeGizmo(std::nullopt);
    gizmo.click({1000, 700}, {}, {950, 605});  // the square's centre
    ASSERT_EQ(rays.size(), 1u);
    EXPECT_TRUE(near(rays[0].direction, {0, 0, -1}, 1e-5f));
    EXPECT_NEAR(rays[0].origin.x, 0, 1e-5);
    EXPECT_NEAR(rays[0].origin.y, 0, 1e-5);
    gizmo.click({1000, 700}, {}, {985, 640});  // upper right corner: gizmo units 1.2, 1.2
    EXPECT_NEAR(rays[1].origin.x, 1.2f, 1e-4);
    EXPECT_NEAR(rays[1].origin.y, 1.2f, 1e-4);
}

TEST_F(GizmoTest, MatricesShowOnlyTheViewsRotation) {
    const Gizmo gizmo = makeGizmo(std::nullopt);
    const Quaternion turn = quaternionFromAngleAxis(0.4f, simd::normalize(float3{1, 2, 3}));
    parameters.setViewMatrix(translation({3, -2, -7}) * rotationMatrix(turn) * uniformScale(12), false);
    const ViewMatrices m = gizmo.viewMatrices();
    EXPECT_TRUE(near(m.viewMatrix,
                     translation({0, 0, -3}) * rotationMatrix(turn), 1e-5f));
    EXPECT_EQ(m.projectionViewModelMatrix, m.projectionMatrix * m.viewMatrix);
    EXPECT_TRUE(near(m.scale, {1, 1, 1}, 1e-5f));
    EXPECT_FALSE(m.perspective);

    // Without a decomposition the scene's own matrices are used.
    float4x4 singular = float4x4::identity();
    singular[2] = {0, 0, 0, 0};
    parameters.setViewMatrix(singular, false);
    EXPECT_EQ(gizmo.viewMatrices().viewMatrix, singular);
}

TEST_F(GizmoTest, FollowsTheViewAnimationOnScreen) {
    const Gizmo gizmo = makeGizmo(std::nullopt);
    const float4x4 start = gizmo.viewMatrices().viewMatrix;
    parameters.rotateToTopView();
    fakeNow += 0.1;
    const float4x4 during = gizmo.viewMatrices().viewMatrix;
    EXPECT_FALSE(near(during, start, 1e-3f));
    EXPECT_FALSE(near(during, translation({0, 0, -3}), 1e-3f));
    fakeNow += 1;
    EXPECT_TRUE(near(gizmo.viewMatrices().viewMatrix, translation({0, 0, -3}), 1e-5f));
}
