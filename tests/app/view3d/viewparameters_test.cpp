/*
 * Tests the camera state behind the view. ViewParameters holds the final matrices and tells the
 * engine about them at once, while its interpolators hold the way there, which the current...
 * getters follow by the clock. The tests move that clock by hand through fakeNow, change settings
 * and read the recorded engine calls. They cover the first state, resizing, standard and workplane
 * views, saved views, switching the projection, broken matrices and shading values.
 */
#include <cmath>
#include <limits>

#include "app/view3d/decomposedmatrix.h"
#include "tests/app/view3d/matrixexpect.h"
#include "tests/app/view3d/viewfixture.h"

using namespace view3d;
using namespace view3d::test;

namespace {

// Holds no parameters of its own: creating them already calls the engine and may depend on its
// state, so each test does it when its set-up is ready.
class ViewParametersTest : public ViewFixture {};

// The matrix is indexed by column, so a row takes the same component of three columns. In a view
// rotation the rows are the camera axes in world coordinates.
float3 row(const float4x4& m, int r) { return {m[0][r], m[1][r], m[2][r]}; }

// The camera's right, up and viewing directions in world coordinates.
struct Facing {
    float3 right, up, toward;
};
// Uses the rotation alone, so the axes have length 1 whatever the zoom. The view must be
// decomposable, as the result is used unchecked. The camera looks along -z, hence the minus on the
// third row.
Facing facing(const float4x4& view) {
    const auto d = DecomposedMatrix::of(view);
    const float4x4 r = rotationMatrix(d->quaternion);
    return {row(r, 0), row(r, 1), -row(r, 2)};
}

}  // namespace

TEST_F(ViewParametersTest, CreationTellsTheEngineAPerspectiveCameraAndTheFirstMatrices) {
    const ViewParameters p = makeParameters();
    EXPECT_TRUE(p.perspective);
    EXPECT_TRUE(std::holds_alternative<PerspectiveCamera>(p.camera));
    // The last call made during creation, so the matrices have gone out before it.
    EXPECT_EQ(engine.calls.back(), "setIsPerspective 1");
    EXPECT_EQ(engine.lastModel, float4x4::identity());
    const float4x4 initialView = lookAt({-2, -2, 2}, {0, 0, 0}, {0, 0, 1}) * uniformScale(0.6f);
    EXPECT_EQ(engine.lastView, initialView);
    EXPECT_EQ(engine.lastProjection, PerspectiveCamera(float(45 * 3.141592 / 180), 1, 0.0001f, 100).projectionMatrix());
    // The view has no size yet, so the aspect is 1 and neither a viewport nor a scale factor is
    // reported.
    EXPECT_EQ(p.aspectRatio, 1);
    EXPECT_FALSE(engine.called("setViewPort"));
    EXPECT_FALSE(engine.called("setViewScaleFactor"));
}

TEST_F(ViewParametersTest, ResizeSetsViewportAspectAndProjection) {
    ViewParameters p = makeParameters();
    p.resize({800, 600});
    EXPECT_FLOAT_EQ(p.aspectRatio, 4.0f / 3.0f);
    // Maps -1..1 to 0..800 across, and upside down to 600..0, since points on screen are counted
    // from the top: 300 - 300 * 1 = 0 for the upper edge.
    EXPECT_EQ(p.viewportMatrix[0].x, 400);
    EXPECT_EQ(p.viewportMatrix[1].y, -300);
    EXPECT_EQ(p.viewportMatrix[3], (float4{400, 300, 0.5f, 1}));
    EXPECT_TRUE(engine.called("setViewPort 800.000000 600.000000"));
    // The horizontal scale is the vertical one divided by the aspect, and 1 / (4/3) is 0.75.
    EXPECT_FLOAT_EQ(p.projectionMatrix[0].x, p.projectionMatrix[1].y * 0.75f);
    EXPECT_EQ(engine.lastProjection, p.projectionMatrix);

    // Before the first layout the size is empty: nothing changes.
    engine.clear();
    const float4x4 before = p.projectionMatrix;
    // These sizes give no usable aspect: 0/0 and NaN are not numbers, and 800/0 is infinite.
    for (float2 empty : {float2{0, 0}, float2{800, 0}, float2{std::numeric_limits<float>::quiet_NaN(), 600}}) {
        p.resize(empty);
        EXPECT_TRUE(engine.calls.empty());
        EXPECT_EQ(p.projectionMatrix, before);
        EXPECT_FLOAT_EQ(p.aspectRatio, 4.0f / 3.0f);
    }
}

TEST_F(ViewParametersTest, ApertureComesFromTheSettingWithItsConstantAndIsKeptInRange) {
    ViewParameters p = makeParameters();
    settings.setValue("fovy", 90);
    // Parameters do not follow the setting by themselves; the new value counts from this call.
    p.updateProjectionMatrix();
    EXPECT_FLOAT_EQ(std::get<PerspectiveCamera>(p.camera).fovy, 1.570796f);
    // With 3.141592 for pi, half of 90 degrees falls just short of a true 45, so the scale comes
    // out just above 1. The next check fails if a more exact pi is used.
    EXPECT_NEAR(p.projectionMatrix[1].y, 1.0000004f, 1e-7);
    EXPECT_NE(p.projectionMatrix[1].y, 1.0f);

    settings.setValue("fovy", 0);  // would give a singular projection
    p.updateProjectionMatrix();
    EXPECT_TRUE(isFinite(p.projectionMatrix));
    // An aperture of 0 is raised to 1 degree.
    EXPECT_FLOAT_EQ(std::get<PerspectiveCamera>(p.camera).fovy, float(1 * 3.141592 / 180));
}

TEST_F(ViewParametersTest, TopViewTellsTheEngineAtOnceAndAnimatesViewAndProjection) {
    ViewParameters p = makeParameters();
    p.resize({800, 600});
    engine.clear();
    p.rotateToTopView();

    // The engine gets the final matrices although the animation has only begun, so picking and
    // drawing in the engine do not wait for it.
    EXPECT_EQ(engine.lastView, p.viewMatrix);
    EXPECT_EQ(engine.lastProjection, p.projectionMatrix);
    const Facing f = facing(p.viewMatrix);
    EXPECT_TRUE(near(f.toward, {0, 0, -1}, 1e-5f));
    EXPECT_TRUE(near(f.right, {1, 0, 0}, 1e-5f));
    EXPECT_FALSE(p.perspective);
    EXPECT_TRUE(engine.called("setIsPerspective 0"));
    ASSERT_TRUE(p.viewMatrixInterpolator);
    EXPECT_EQ(p.viewMatrixInterpolator->duration, 0.3);
    EXPECT_EQ(p.viewMatrixInterpolator->start, fakeNow);
    ASSERT_TRUE(p.projectionMatrixInterpolator);
    EXPECT_EQ(p.projectionMatrixInterpolator->duration, 1.0);
    // The blend ends at the projection already in place.
    EXPECT_EQ(p.projectionMatrixInterpolator->m2, p.projectionMatrix);
    // The screen is still on its way.
    fakeNow += 0.15;
    // Half of the view's 0.3 seconds has passed, and less than a sixth of the projection's 1.0.
    EXPECT_NE(p.currentViewMatrices().viewMatrix, p.viewMatrix);
    EXPECT_NE(p.currentProjectionMatrix(), p.projectionMatrix);

    // Again, later: only a new turn.
    fakeNow += 0.1;
    const double projectionStart = *p.projectionMatrixInterpolator->start;
    p.rotateToTopView();
    EXPECT_EQ(p.viewMatrixInterpolator->start, fakeNow);
    // The camera is already orthographic, so the running blend goes on and does not start over.
    EXPECT_EQ(p.projectionMatrixInterpolator->start, projectionStart);
    // This is 1.01 seconds after the second turn and 1.26 after the blend began, so both are over.
    fakeNow += 1.01;
    p.dropFinishedAnimations();
    EXPECT_FALSE(p.viewMatrixInterpolator);
    EXPECT_FALSE(p.projectionMatrixInterpolator);
    EXPECT_EQ(p.currentViewMatrices().viewMatrix, p.viewMatrix);
}

TEST_F(ViewParametersTest, StandardViewsLookAlongTheirAxes) {
    struct Case {
        const char* name;
        // A pointer to the member function, so one loop can run all six turns.
        void (ViewParameters::*turn)();
        float3 toward, right, up;
    };
    // The name says where the camera stands, so it looks the other way: from the top along -z,
    // from +x along -x. In each row up is the cross product of right and toward.
    const Case cases[] = {
        {"top", &ViewParameters::rotateToTopView, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {"bottom", &ViewParameters::rotateToBottomView, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {"front", &ViewParameters::rotateToFrontView, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"back", &ViewParameters::rotateToBackView, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {"+x", &ViewParameters::rotateToPositiveXView, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"-x", &ViewParameters::rotateToNegativeXView, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New parameters for each case, so each turn starts from the same perspective view.
        ViewParameters p = makeParameters();
        (p.*c.turn)();
        const Facing f = facing(p.viewMatrix);
        EXPECT_TRUE(near(f.toward, c.toward, 1e-5f));
        EXPECT_TRUE(near(f.right, c.right, 1e-5f));
        EXPECT_TRUE(near(f.up, c.up, 1e-5f));
        EXPECT_FALSE(p.perspective);
    }
}

TEST_F(ViewParametersTest, TurningToAnOrientationKeepsTheTargetPointOnScreen) {
    // The point the turn goes around. The engine is given it before the parameters are created.
    engine.approximateCenter = {0.01, -0.02, 0.005};
    ViewParameters p = makeParameters();
    p.resize({800, 600});
    const float3 target{0.01f, -0.02f, 0.005f};
    // Carries the point through projection and viewport to screen points, with the depth as z.
    auto screen = [&] {
        return (p.viewportMatrix * float4(ndc(p.viewMatrices().projectionViewModelMatrix, target), 1)).xyz();
    };
    const float3 before = screen();
    p.setViewOrientation(normalized(Quaternion{0.3f, -0.2f, 0.5f, 0.8f}));
    const float3 after = screen();
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    // The depth is kept too, so the turn neither moves the target nearer nor pushes it away.
    EXPECT_NEAR(after.z, before.z, 1e-5);
    // The zoom of 0.6 survives the new orientation.
    EXPECT_NEAR(DecomposedMatrix::of(p.viewMatrix)->scale.x, 0.6f, 1e-5);
}

TEST_F(ViewParametersTest, SavedViewsComeBackInReverseOrder) {
    ViewParameters p = makeParameters();
    const float4x4 a = p.viewMatrix;
    p.pushCurrentViewMatrix();
    p.rotateToTopView();
    const float4x4 b = p.viewMatrix;
    p.pushCurrentViewMatrix();
    p.rotateToFrontView();

    p.popCurrentViewMatrix();
    EXPECT_EQ(p.viewMatrix, b);
    // View b was saved while the camera was orthographic, yet it comes back in perspective: what
    // is saved is the view matrix, not the kind of camera.
    EXPECT_TRUE(p.perspective);
    EXPECT_EQ(engine.lastView, b);
    p.popCurrentViewMatrix();
    EXPECT_EQ(p.viewMatrix, a);

    engine.clear();
    // Nothing is saved any more, so the view stays and the engine hears nothing.
    p.popCurrentViewMatrix();
    EXPECT_EQ(p.viewMatrix, a);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(ViewParametersTest, SwitchingToTheKindInUseChangesNothing) {
    ViewParameters p = makeParameters();
    engine.clear();
    p.switchToPerspective();
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_FALSE(p.projectionMatrixInterpolator);
    p.switchToOrthographic();
    // The real switch has told the engine, so its calls are removed before the repeated one is
    // checked.
    engine.clear();
    const auto blend = p.projectionMatrixInterpolator;
    p.switchToOrthographic();
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(p.projectionMatrixInterpolator->start, blend->start);
}

TEST_F(ViewParametersTest, ABlendStartsFromTheProjectionOnScreen) {
    ViewParameters p = makeParameters();
    p.switchToOrthographic();
    fakeNow += 0.2;
    p.switchToPerspective();
    fakeNow += 0.1;
    // Read before the switch and at the same clock time, so it is the picture the new blend has to
    // start from. Starting from a finished projection would make the image jump.
    const float4x4 onScreen = p.currentProjectionMatrix();
    p.switchToOrthographic();
    EXPECT_EQ(p.projectionMatrixInterpolator->m1, onScreen);
    EXPECT_EQ(p.projectionMatrixInterpolator->m2, p.projectionMatrix);
    // A blend started midway still takes the full second.
    EXPECT_EQ(p.projectionMatrixInterpolator->duration, 1.0);
}

TEST_F(ViewParametersTest, NonFiniteViewsNeverReachTheEngine) {
    ViewParameters p = makeParameters();
    const float4x4 before = p.viewMatrix;
    engine.clear();
    float4x4 broken = before;
    broken[3].x = std::numeric_limits<float>::quiet_NaN();
    // Tried with the flag on and off, since both ways must refuse the matrix.
    p.setViewMatrix(broken, true);
    p.setViewMatrix(broken, false);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(p.viewMatrix, before);

    // A workplane view whose eye would sit on the centre: the world origin at the eye's depth.
    p.viewMatrix[3].z = 0;
    const float4x4 flat = p.viewMatrix;
    // Eye and centre would coincide, which leaves no viewing direction, so the view is kept as it
    // was.
    p.setViewFromWorkplane(engine.visibleWorkplane, {0, 0});
    EXPECT_EQ(p.viewMatrix, flat);
    EXPECT_TRUE(isFinite(engine.lastView));

    // A default view whose workplane origin is the eye itself.
    engine.visibleWorkplane.setOrigin({-0.023, -0.023, 0.023});
    p.setDefaultView(false);
    EXPECT_EQ(p.viewMatrix, flat);
}

TEST_F(ViewParametersTest, WorkplaneViewLooksStraightAtThePlaneAroundTheCentre) {
    ViewParameters p = makeParameters();
    // Read before the turn, because the new view has to keep this depth.
    const float depth = p.viewMatrix[3].z;
    zp::Workplane plane = zp::Workplane::fromAxes({0, 0, 0.5}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    p.setViewFromWorkplane(plane, {0.01, 0.02});
    EXPECT_FALSE(p.perspective);
    const Facing f = facing(p.viewMatrix);
    EXPECT_TRUE(near(f.toward, {-1, 0, 0}, 1e-5f));
    EXPECT_TRUE(near(f.up, {0, 0, 1}, 1e-5f));
    // The centre is a point of the plane, along its x and y axes (world y and z here): it
    // lands on the view axis, at the depth the world origin had, whatever the zoom.
    const float3 centre = (p.viewMatrix * float4(0, 0.01f, 0.52f, 1)).xyz();
    EXPECT_NEAR(centre.x, 0, 1e-6);
    EXPECT_NEAR(centre.y, 0, 1e-6);
    EXPECT_NEAR(centre.z, depth, 1e-5);
    EXPECT_NEAR(DecomposedMatrix::of(p.viewMatrix)->scale.x, 0.6f, 1e-5);
}

TEST_F(ViewParametersTest, DefaultViewAtOnceReplacesTheViewWithoutAnimation) {
    ViewParameters p = makeParameters();
    p.rotateToTopView();
    // Longer than both animations, so none is left from the top view and one found later could
    // only come from the default view.
    fakeNow += 2;
    p.dropFinishedAnimations();
    engine.clear();
    p.setDefaultView(false);
    // Nearer than the view at creation, whose eye is at (-2, -2, 2), but with the same direction
    // and zoom.
    EXPECT_EQ(p.viewMatrix, lookAt(float3{-1, -1, 1} * 0.023f, {0, 0, 0}, {0, 0, 1}) * uniformScale(0.6f));
    EXPECT_FALSE(p.viewMatrixInterpolator);
    EXPECT_TRUE(p.perspective);
    EXPECT_TRUE(engine.called("setViewScaleFactor 0.6"));
    EXPECT_EQ(engine.lastView, p.viewMatrix);
}

TEST_F(ViewParametersTest, ShadingUniformsFollowTheSettings) {
    const ViewParameters p = makeParameters();
    // Nothing has been set yet, so these are the default values.
    ShadingUniforms u = p.shadingUniforms();
    EXPECT_EQ(u.materialColor, (float4{1, 1, 1, 1}));
    EXPECT_EQ(u.specularColor, (float4{1, 1, 1, 1}));
    EXPECT_EQ(u.materialShine, 50);
    EXPECT_EQ(u.drawEdges, 0);
    settings.setValue("specularFactor", 0.25);
    settings.setValue("drawEdges", true);
    settings.setValue("ambientFactor", 0.1);
    // The settings are read again on each call; the parameters themselves are const here.
    u = p.shadingUniforms();
    EXPECT_EQ(u.specularColor, (float4{0.25f, 0.25f, 0.25f, 1}));
    EXPECT_EQ(u.drawEdges, 1);
    EXPECT_FLOAT_EQ(u.ambientFactor, 0.1f);
    // Factors that were not set keep their defaults while others change.
    EXPECT_EQ(u.diffuseFactor, 0.5f);
    EXPECT_EQ(u.lightFactor, 1);
}

TEST_F(ViewParametersTest, EngineReportedMatricesReplaceProjectionAndModel) {
    ViewParameters p = makeParameters();
    const float4x4 projection = uniformScale(2);
    const float4x4 model = translation({1, 0, 0});
    const float4x4 view = translation({0, 0, -5});
    // The order is projection, view, model, and all three are passed on to the engine.
    p.setProjectionMatrix(projection, view, model, false);
    EXPECT_EQ(p.projectionMatrix, projection);
    EXPECT_EQ(p.modelMatrix, model);
    EXPECT_EQ(p.viewMatrix, view);
    EXPECT_EQ(engine.lastProjection, projection);
    EXPECT_EQ(engine.lastModel, model);
    EXPECT_EQ(engine.lastView, view);

    // A report carrying a broken matrix changes nothing.
    float4x4 broken = projection;
    broken[0].x = std::numeric_limits<float>::infinity();
    engine.clear();
    // Once the projection is broken and once the model. The view given with them is valid and
    // differs from the present one, so applying just the good part of a report would show.
    p.setProjectionMatrix(broken, translation({0, 0, -1}), model, false);
    p.setProjectionMatrix(projection, translation({0, 0, -1}), broken, true);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(p.projectionMatrix, projection);
    EXPECT_EQ(p.viewMatrix, view);
}
