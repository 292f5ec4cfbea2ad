// Camera changes of the 3D view: every change tells the engine the final
// matrices at once and leaves the screen an animation towards them.
#include "app/view3d/viewparameters.h"

#include <cmath>

#include "app/services/usersettings.h"
#include "bridge/enginecalls.h"

using simd::float3;
using simd::float4;
using simd::float4x4;
using view3d::Quaternion;

namespace {

// Durations in seconds, measured on the same clock_ that stamps each animation's start.
constexpr double viewAnimationSeconds = 0.3;
constexpr double toOrthographicSeconds = 1.0;
constexpr double toPerspectiveSeconds = 0.5;
// Single-precision sine and cosine of 45 degrees, as the standard views use them.
constexpr float sin45 = 0.70710677f;
constexpr float cos45 = 0.7071068f;

// A unit quaternion holds the sine and cosine of half the angle, so 90 degrees needs those of 45.
// The axis must have unit length. Axis (1, 0, 0) with sign -1 gives about (-0.707, 0, 0, 0.707), a
// turn of -90 degrees about x.
Quaternion quarterTurn(float3 axis, float sign) {
    return {axis.x * sin45 * sign, axis.y * sin45 * sign, axis.z * sin45 * sign, cos45};
}
// Half of 180 degrees is 90, whose sine is 1 and cosine 0, so the unit axis itself is the vector
// part.
Quaternion halfTurn(float3 axis) { return {axis.x, axis.y, axis.z, 0}; }

// A fresh camera still needs updateProjectionMatrix, which puts in the field of view from the
// settings and the current aspect ratio.
PerspectiveCamera initialPerspectiveCamera() { return PerspectiveCamera(0.785398f, 1.0f, 0.0001f, 100); }
OrthoCamera initialOrthoCamera() { return OrthoCamera(1.0f, 1.0f, -100.0f, -0.01f, 0.01f, 0.01f, -0.01f); }

float3 scaleOf(const float4x4& view) {
    const auto d = DecomposedMatrix::of(view);
    return d ? d->scale : float3{1, 1, 1};
}

}  // namespace

ViewParameters::ViewParameters(EngineCalls& engine)
    : ViewParameters(engine, UserSettings::standard(), view3d::monotonicSeconds) {}

ViewParameters::ViewParameters(EngineCalls& engine, const UserSettings& settings, Clock clock)
    : camera(initialPerspectiveCamera()), engine_(&engine), settings_(&settings), clock_(clock) {
    // The scale applies before the look-at, so it shrinks the world about its origin and leaves
    // the origin's distance from the eye at sqrt(12), about 3.46. This must be set before
    // updateProjectionMatrix, which sends viewMatrix to the engine.
    viewMatrix = view3d::lookAt({-2, -2, 2}, {0, 0, 0}, {0, 0, 1}) * view3d::uniformScale(defaultViewScale);
    updateProjectionMatrix();
    perspective = true;
    engine_->setIsPerspective(true);
}

// --- stored settings ---------------------------------------------------------------------

double ViewParameters::materialShine() const { return settings_->view().materialShine; }
bool ViewParameters::drawEdges() const { return settings_->view().drawEdges; }
double ViewParameters::diffuseFactor() const { return settings_->view().diffuseFactor; }
double ViewParameters::ambientFactor() const { return settings_->view().ambientFactor; }
double ViewParameters::specularFactor() const { return settings_->view().specularFactor; }
double ViewParameters::lightFactor() const { return settings_->view().lightFactor; }
// Read afresh on each call, but a changed value reaches the projection only at the next
// updateProjectionMatrix.
double ViewParameters::fovy() const { return settings_->view().fovy; }

// The reference points into the variant. Assigning a new camera, as the projection switches do,
// ends its use, so fetch it again afterwards.
const CameraProtocol& ViewParameters::activeCamera() const {
    return std::visit([](const auto& c) -> const CameraProtocol& { return c; }, camera);
}
CameraProtocol& ViewParameters::activeCamera() {
    return std::visit([](auto& c) -> CameraProtocol& { return c; }, camera);
}

// --- matrices ------------------------------------------------------------------------------

ViewMatrices ViewParameters::viewMatrices() const {
    ViewMatrices m;
    m.projectionMatrix = projectionMatrix;
    m.viewMatrix = viewMatrix;
    m.modelMatrix = modelMatrix;
    m.projectionViewModelMatrix = projectionMatrix * viewMatrix * modelMatrix;
    m.viewportMatrix = viewportMatrix;
    m.scale = scaleOf(viewMatrix);
    m.perspective = perspective;
    return m;
}

ViewMatrices ViewParameters::currentViewMatrices() const {
    if (!viewMatrixInterpolator) return viewMatrices();
    ViewMatrices m = viewMatrices();
    // Only the view matrix and the two values derived from it are replaced. The projection stays
    // the target one, and a running blend is read through currentProjectionMatrix.
    m.viewMatrix = viewMatrixInterpolator->currentValue(clock_()).matrix;
    m.projectionViewModelMatrix = projectionMatrix * m.viewMatrix * modelMatrix;
    m.scale = scaleOf(m.viewMatrix);
    return m;
}

float4x4 ViewParameters::currentProjectionMatrix() const {
    return projectionMatrixInterpolator ? projectionMatrixInterpolator->currentValue(clock_()) : projectionMatrix;
}

void ViewParameters::dropFinishedAnimations() {
    // One clock reading serves both tests, so animations that end together are dropped in the same
    // frame. Once dropped, readers fall back to the target matrices.
    const double t = clock_();
    if (viewMatrixInterpolator && viewMatrixInterpolator->isOver(t)) viewMatrixInterpolator.reset();
    if (projectionMatrixInterpolator && projectionMatrixInterpolator->isOver(t)) projectionMatrixInterpolator.reset();
}

ShadingUniforms ViewParameters::shadingUniforms() const {
    const ViewSettings& s = settings_->view();
    ShadingUniforms u;
    const float specular = float(s.specularFactor);
    u.specularColor = {specular, specular, specular, 1};
    u.materialShine = float(s.materialShine);
    u.lightFactor = float(s.lightFactor);
    u.diffuseFactor = float(s.diffuseFactor);
    u.ambientFactor = float(s.ambientFactor);
    u.drawEdges = s.drawEdges ? 1 : 0;
    return u;
}

void ViewParameters::resize(simd::float2 size) {
    const float w = size.x, h = size.y;
    // Before the first layout the view has no size; an aspect ratio of 0/0 would
    // poison the projection.
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) return;
    // Columns of the map from device coordinates to points. For 800 x 600, (-1, 1) goes to (0, 0)
    // and (1, -1) to (800, 600), the negative y scale turning the axis downwards. Depth -1 to 1
    // becomes 0 to 1.
    viewportMatrix[0] = {w / 2, 0, 0, 0};
    viewportMatrix[1] = {0, -h / 2, 0, 0};
    viewportMatrix[2] = {0, 0, 0.5f, 0};
    viewportMatrix[3] = {w / 2, h / 2, 0.5f, 1};
    engine_->setViewPort(size);
    // Kept outside the camera because a projection switch builds a new one, which gets this ratio
    // from updateProjectionMatrix.
    aspectRatio = w / h;
    updateProjectionMatrix();
}

void ViewParameters::updateProjectionMatrix() {
    // The setting is in degrees and the camera takes radians: 45 becomes about 0.7854. An
    // orthographic camera has no such angle and skips this.
    if (auto* p = std::get_if<PerspectiveCamera>(&camera)) p->fovy = float(fovy() * 3.141592 / 180);
    CameraProtocol& c = activeCamera();
    c.setAspectRatio(aspectRatio);
    // Replaces whatever projection was stored before, including one given to setProjectionMatrix.
    projectionMatrix = c.projectionMatrix();
    engine_->setProjectionViewModelMatrix(projectionMatrix, viewMatrix, modelMatrix);
}

void ViewParameters::tellEngineMatrices(const float4x4& view) {
    engine_->setProjectionViewModelMatrix(projectionMatrix, view, modelMatrix);
}

// --- changing the view -----------------------------------------------------------------------

void ViewParameters::setViewMatrix(const float4x4& matrix, bool animated) {
    if (!view3d::isFinite(matrix)) return;
    const auto target = DecomposedMatrix::of(matrix);
    if (animated) {
        // Must be read before viewMatrix is overwritten. If an animation is still running, the new
        // one starts from its present frame, so the picture does not jump.
        const float4x4 shown =
            viewMatrixInterpolator ? viewMatrixInterpolator->currentValue(clock_()).matrix : viewMatrix * modelMatrix;
        viewMatrix = matrix;
        // The engine takes a single factor, so the x scale stands for all three axes. A matrix
        // that can't be decomposed counts as scale 1.
        engine_->setViewScaleFactor(target ? target->scale.x : 1.0f);
        ViewMatrixInterpolator animation;
        animation.decomposedM1 = DecomposedMatrix::of(shown);
        animation.decomposedM2 = target;
        // The exact target is kept beside its decomposition, which is empty when the matrix can't
        // be decomposed.
        animation.final = matrix;
        animation.finalScale = target ? target->scale : float3{1, 1, 1};
        animation.duration = viewAnimationSeconds;
        animation.start = clock_();
        viewMatrixInterpolator = animation;
    } else {
        engine_->setViewScaleFactor(target ? target->scale.x : 1.0f);
        viewMatrix = matrix;
    }
    tellEngineMatrices(matrix);
}

void ViewParameters::setProjectionMatrix(const float4x4& projection, const float4x4& view, const float4x4& model,
                                         bool animated) {
    // Like a broken view, a broken projection or model would reach the engine as NaN.
    if (!view3d::isFinite(projection) || !view3d::isFinite(model) || !view3d::isFinite(view)) return;
    // Stored only after all three matrices have passed, so a refused report changes nothing. Both
    // must be in place before setViewMatrix, which sends them to the engine with the view.
    projectionMatrix = projection;
    modelMatrix = model;
    setViewMatrix(view, animated);
}

void ViewParameters::setViewOrientation(Quaternion orientation) {
    const float3 p = simd::convert<float>(engine_->bodiesApproximateCenter());
    // With the translation by p on the right, the pivot becomes the local origin, so the
    // decomposed translation is the pivot's place in view space. Replacing only the quaternion
    // keeps that place and the scale, and the translation by -p below restores world coordinates.
    auto d = DecomposedMatrix::of(viewMatrix * view3d::translation(p));
    // The view stays as it is, though the rotateTo methods still go on to switch the projection.
    if (!d) return;
    d->quaternion = orientation;
    setViewMatrix(d->matrix() * view3d::translation(-p), true);
}

ViewParameters::WorkplaneAxes ViewParameters::visibleWorkplaneAxes() const {
    const zp::Workplane w = engine_->getVisibleWorkplane();
    return {simd::convert<float>(w.xAxis), simd::convert<float>(w.yAxis), simd::convert<float>(w.normal),
            simd::convert<float>(w.origin)};
}

void ViewParameters::rotateToTopView() {
    // The identity lines the view up with the world axes: x to the right, y up, looking down z.
    // The workplane is not consulted.
    setViewOrientation(Quaternion::identity());
    switchToOrthographic();
}

void ViewParameters::rotateToBottomView() {
    const WorkplaneAxes a = visibleWorkplaneAxes();
    // For perpendicular axes the two half turns add up to one about the workplane's y axis: y
    // stays up, x points left and the normal points away from the viewer.
    setViewOrientation(halfTurn(a.x) * halfTurn(a.normal));
    switchToOrthographic();
}

void ViewParameters::rotateToFrontView() {
    const WorkplaneAxes a = visibleWorkplaneAxes();
    // The right-hand turn applies first. Together they put the normal up and the workplane's y
    // axis towards the viewer.
    setViewOrientation(quarterTurn(a.x, 1) * halfTurn(a.y));
    switchToOrthographic();
}

void ViewParameters::rotateToBackView() {
    const WorkplaneAxes a = visibleWorkplaneAxes();
    // Puts the normal up and the y axis away from the viewer, with x to the right.
    setViewOrientation(quarterTurn(a.x, -1));
    switchToOrthographic();
}

void ViewParameters::rotateToPositiveXView() {
    const WorkplaneAxes a = visibleWorkplaneAxes();
    // The turn about x stands the normal up, then the turn about y brings the x axis to face the
    // viewer. The opposite sign in rotateToNegativeXView points x away.
    setViewOrientation(quarterTurn(a.y, -1) * quarterTurn(a.x, -1));
    switchToOrthographic();
}

void ViewParameters::rotateToNegativeXView() {
    const WorkplaneAxes a = visibleWorkplaneAxes();
    setViewOrientation(quarterTurn(a.y, 1) * quarterTurn(a.x, -1));
    switchToOrthographic();
}

void ViewParameters::setViewFromWorkplane(const zp::Workplane& workplane, simd::double2 center) {
    const float4x4 w = view3d::toFloatMatrix(workplane.toWorld);
    const float3 xAxis = w[0].xyz(), yAxis = w[1].xyz(), normal = w[2].xyz();
    // The centre is a point of the plane; it lands on the view's axis, and the zoom is
    // about it, so a plane far from the world's origin is seen where it is.
    const float3 target = w[3].xyz() + xAxis * float(center.x) + yAxis * float(center.y);
    // Keep the current distance along the viewing direction.
    const float depth = viewMatrix[3].z;
    // View space looks down -z, so depth is negative when the world origin lies in front: -3 puts
    // the eye 3 along the normal from the target. At depth 0 the eye meets the target, the look-at
    // is not finite, and setViewMatrix ignores it.
    const float3 eye = target - normal * depth;
    // Read from right to left: the target moves to the origin, the scale applies there, and the
    // target moves back before the look-at. It therefore stays fixed while everything around it
    // scales.
    const float4x4 m = view3d::lookAt(eye, target, simd::normalize(yAxis)) * view3d::translation(target) *
                       view3d::uniformScale(defaultViewScale) * view3d::translation(-target);
    setViewMatrix(m, true);
    switchToOrthographic();
}

void ViewParameters::setDefaultView(bool animated) {
    const WorkplaneAxes a = visibleWorkplaneAxes();
    // With axes along the world's, this is (-0.023, -0.023, 0.023), about 0.04 from the world
    // origin and in the same direction as the constructor's eye.
    const float3 eye = (-a.x - a.y + a.normal) * 0.023f;
    const float4x4 m = view3d::lookAt(eye, a.origin, a.normal) * view3d::uniformScale(defaultViewScale);
    setViewMatrix(m, animated);
    // The animated flag governs the view move only; leaving orthographic still blends the
    // projection.
    switchToPerspective();
}

// Saves the target, not the frame shown halfway through an animation.
void ViewParameters::pushCurrentViewMatrix() { viewStacks.push_back(viewMatrix); }

void ViewParameters::popCurrentViewMatrix() {
    if (viewStacks.empty()) return;
    // Copied by value, since pop_back destroys the element that back() refers to.
    const float4x4 m = viewStacks.back();
    viewStacks.pop_back();
    setViewMatrix(m, true);
    // The stack records no projection, so restoring a view ends in perspective whichever camera
    // was active when it was pushed.
    switchToPerspective();
}

void ViewParameters::startProjectionBlend(const float4x4& from, double duration) {
    ProjectionMatrixInterpolator blend;
    blend.m1 = from;
    // The end point comes from the active camera, so the new camera must be installed and given
    // its aspect ratio before this is called.
    blend.m2 = activeCamera().projectionMatrix();
    blend.duration = duration;
    blend.start = clock_();
    projectionMatrixInterpolator = blend;
}

void ViewParameters::switchToOrthographic() {
    // A repeated call returns here and leaves a blend in progress to run on.
    if (!perspective) return;
    const float4x4 previous = activeCamera().projectionMatrix();
    // Taken before the camera is replaced. A switch during a blend starts from the matrix on
    // screen, not from the old camera's full projection.
    const float4x4 from =
        projectionMatrixInterpolator ? projectionMatrixInterpolator->currentValue(clock_()) : previous;
    camera = initialOrthoCamera();
    updateProjectionMatrix();
    perspective = false;
    engine_->setIsPerspective(false);
    startProjectionBlend(from, toOrthographicSeconds);
}

void ViewParameters::switchToPerspective() {
    if (perspective) return;
    const float4x4 previous = activeCamera().projectionMatrix();
    const float4x4 from =
        projectionMatrixInterpolator ? projectionMatrixInterpolator->currentValue(clock_()) : previous;
    camera = initialPerspectiveCamera();
    // Gives the engine the final projection at once; the blend started below affects only what
    // currentProjectionMatrix returns.
    updateProjectionMatrix();
    perspective = true;
    engine_->setIsPerspective(true);
    startProjectionBlend(from, toPerspectiveSeconds);
}
