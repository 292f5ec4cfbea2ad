// The arcball's turns, pans and zooms; see gimbalcontroller.h.
#include "app/view3d/gimbalcontroller.h"

#include "app/services/usersettings.h"
#include "bridge/enginecalls.h"

#include <QtGlobal>

#include <cmath>

using simd::float2;
using simd::float3;
using simd::float4;
using simd::float4x4;
using view3d::Quaternion;

namespace {

// Converts pointer deltas into a matrix and passes it to the installed callback through send.
// Zooms and turns are wrapped by aboutPoint, which moves the pivot to the origin, applies the
// change and moves it back, so the pivot stays fixed. Turns come from the arc between two points
// that projectToSphere places on a virtual ball. The viewport must be set before any pan or turn,
// since it is a divisor, and turns also need the view-matrix source.
float4x4 aboutPoint(float3 p, const float4x4& m) { return view3d::translation(p) * m * view3d::translation(-p); }

Quaternion arc(float3 a, float3 b) { return view3d::normalized(view3d::shortestArc(a, b)); }

}  // namespace

GimbalController::GimbalController(EngineCalls& engine) : GimbalController(engine, UserSettings::standard()) {}

// Only pointers are kept, so the engine and the settings must outlive the controller.
GimbalController::GimbalController(EngineCalls& engine, const UserSettings& settings)
    : engine_(&engine), settings_(&settings) {}

// A missing callback ends the program through qFatal. The flag matters to the receiver:
// applyCameraChange switches to perspective when it is true, so pans and zooms pass false.
void GimbalController::send(const float4x4& model, bool isRotation) const {
    if (!onCameraControllerUpdate_) qFatal("GimbalController: no camera-update callback installed");
    onCameraControllerUpdate_(model, isRotation);
}

float3 GimbalController::pivot() const { return simd::convert<float>(engine_->getViewManipulationCenter()); }

void GimbalController::scaleAboutPivot(float factor) {
    const float3 p = pivot();
    // A factor of zero or less would collapse or mirror the model.
    if (!(factor > 0) || !std::isfinite(factor)) return;
    send(aboutPoint(p, view3d::uniformScale(factor)), false);
}

// Equal steps multiply the zoom equally, so a step up and a step down cancel out: 2 steps give
// 1.21, and -1 gives about 0.909.
void GimbalController::zoomBySteps(float steps) { scaleAboutPivot(std::pow(1.1f, steps)); }

// A magnification of 0.1 gives the factor 1.2. At -0.5 and below the factor is no longer positive,
// and scaleAboutPivot sends nothing.
void GimbalController::zoomByMagnification(float magnification) { scaleAboutPivot(2 * magnification + 1); }

// Unprojects the delta and the zero point and sends their difference, so the constant offsets
// cancel and only the delta counts. In a view 800 points wide, a delta of 40 is 0.1 in normalised
// coordinates. Multiplying by w cancels a common factor in the combined matrix, which its inverse
// carries the other way round.
void GimbalController::panOrthographic(const ViewMatrices& matrices, float2 delta) {
    const float4x4 n = simd::inverse(matrices.projectionViewModelMatrix);
    const float w = matrices.projectionViewModelMatrix[3].w;
    const float4 a = n * float4(2 * delta.x / viewport.x - 1, 2 * delta.y / viewport.y - 1, 0, 1);
    const float4 b = n * float4(-1, -1, 0, 1);
    send(view3d::translation((a - b).xyz() * w), false);
}

void GimbalController::panPerspective(const ViewMatrices& matrices, float2 delta) {
    const float2 c = viewport * 0.5f;
    const float3 p = pivot();
    const float4x4 n = simd::inverse(matrices.projectionViewModelMatrix);
    // The drag is damped by 20 and measured from the centre: 40 points in a view 800 wide give 2 *
    // (2 + 400) / 800 - 1 = 0.005.
    const float x = 2 * (delta.x / 20 + c.x) / viewport.x - 1;
    const float y = 2 * (delta.y / 20 + c.y) / viewport.y - 1;
    // Depth of the pivot in front of the camera, as a normalised depth.
    const float e = -(matrices.viewMatrix * float4(p, 1)).z;
    const float a = matrices.projectionMatrix[2].z, b = matrices.projectionMatrix[2].w;
    const float nearZ = b / a, farZ = b / (a + 1);
    const float z = 2 * (e - nearZ) / (farZ - nearZ) - 1;
    const float4 pa = n * float4(x, y, z, 1);
    const float4 pb = n * float4(2 * c.x / viewport.x - 1, 2 * c.y / viewport.y - 1, z, 1);
    send(view3d::translation((pa - pb).xyz()), false);
}

float3 GimbalController::projectToSphere(float2 point) const {
    if (!getCurrentViewMatrix_) qFatal("GimbalController: no view-matrix source installed");
    const float4x4 v = getCurrentViewMatrix_().viewMatrix;
    const float m = std::min(viewport.x, viewport.y) - 1;
    // The shorter side spans the ball. In an 801 by 601 view m is 600, and the point (551, 301)
    // gives q = (0.5, 0), d2 = 0.25 and z of about 0.866. Both formulas for z give about 0.707 at
    // d2 = 1/2, so the surface has no step there.
    const float2 q = (point * 2.0f - viewport - float2{1, 1}) / m;
    const float d2 = q.x * q.x + q.y * q.y;
    // The unit sphere near the centre, the hyperbolic sheet beyond d2 = 1/2.
    const float z = 2 * d2 <= 1 ? std::sqrt(1 - d2) : 0.5f / std::sqrt(d2);
    const float4x4 inv = simd::inverse(v);
    // The columns of the inverse view are the camera's axes in world space; normalising them
    // removes the zoom.
    const float3 right = simd::normalize(inv[0].xyz());
    const float3 up = simd::normalize(inv[1].xyz());
    const float3 backward = simd::normalize(inv[2].xyz());
    return view3d::rotate(inverseQuat, right * q.x + up * q.y + backward * z);
}

void GimbalController::rotate(float2 delta) {
    if (settings_->view().rotation() == GeneralSettings::RotationMode::keepHorizonLevel)
        rotateKeepingHorizonLevel(delta);
    else
        rotateFree(delta);
}

void GimbalController::rotateFree(float2 delta) {
    const float3 p = pivot();
    const float2 c = viewport * 0.5f;
    // Each delta is applied from the viewport's centre, not from the pointer, so where the drag
    // happens has no influence on the turn.
    const Quaternion q = view3d::rebuiltFromAngleAxis(arc(projectToSphere(c), projectToSphere(c + delta)));
    send(aboutPoint(p, view3d::rotationMatrix(q)), true);
}

void GimbalController::rotateKeepingHorizonLevel(float2 delta) {
    const float3 p = pivot();
    const float3 n = simd::convert<float>(engine_->getVisibleWorkplane().normal);
    const float2 c = viewport * 0.5f;
    const float3 a = projectToSphere(c);

    // Horizontal motion turns about the workplane's normal, by the arc's angle.
    const Quaternion q1 = arc(a, projectToSphere({c.x + delta.x, c.y}));
    const float theta = 2 * std::atan2(simd::length(q1.vector()), q1.w);
    const float sign = delta.x > 0 ? 1.0f : delta.x < 0 ? -1.0f : 0.0f;
    const float s = std::sin(theta / 2);
    // A quaternion holds half the angle, hence theta / 2. The normal must have length 1 for this
    // to be a pure rotation. With delta.x at 0 the sign is 0 and the vector part vanishes.
    const Quaternion horizontal{n.x * sign * s, n.y * sign * s, n.z * sign * s, std::cos(theta / 2)};

    const Quaternion vertical = view3d::rebuiltFromAngleAxis(arc(a, projectToSphere({c.x, c.y + delta.y})));
    send(aboutPoint(p, view3d::rotationMatrix(horizontal * vertical)), true);
}

void GimbalController::rotateAboutOrigin(float2 delta) {
    const float2 c = viewport * 0.5f;
    const Quaternion q = view3d::rebuiltFromAngleAxis(arc(projectToSphere(c), projectToSphere(c + delta * 10.0f)));
    // Sent without aboutPoint, so the world origin stays fixed. The engine's pivot and the
    // rotation setting play no part here.
    send(view3d::rotationMatrix(q), true);
}
