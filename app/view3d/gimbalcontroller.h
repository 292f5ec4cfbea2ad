// Arcball navigation: turns drags, scrolls and pinches into one model transform M
// (a turn or scale about the engine's pivot, or a translation) handed to the
// camera-update callback, which multiplies the view matrix by M on the right.
// It never changes the camera itself.
#pragma once

#include "app/view3d/quaternion.h"
#include "app/view3d/viewmatrices.h"

#include <functional>

class EngineCalls;
class UserSettings;

class GimbalController {
public:
    using CameraUpdate = std::function<void(const simd::float4x4& model, bool isRotation)>;
    using ViewMatricesSource = std::function<ViewMatrices()>;

    explicit GimbalController(EngineCalls& engine);
    GimbalController(EngineCalls& engine, const UserSettings& settings);

    void setOnCameraControllerUpdate(CameraUpdate update) { onCameraControllerUpdate_ = std::move(update); }
    void setGetCurrentViewMatrix(ViewMatricesSource source) { getCurrentViewMatrix_ = std::move(source); }

    // Deltas and points are view points from the lower left, y upwards.
    void zoomBySteps(float steps);
    void zoomByMagnification(float magnification);
    void panOrthographic(const ViewMatrices& matrices, simd::float2 delta);
    void panPerspective(const ViewMatrices& matrices, simd::float2 delta);
    simd::float3 projectToSphere(simd::float2 point) const;
    // Level or free, by the "rotationMode" setting.
    void rotate(simd::float2 delta);
    void rotateKeepingHorizonLevel(simd::float2 delta);
    void rotateFree(simd::float2 delta);
    // Drags on the axis gizmo: ten times the delta, about the world origin.
    void rotateAboutOrigin(simd::float2 delta);

    simd::float2 previous{0, 0};  // kept for the record; nothing reads it
    view3d::Quaternion inverseQuat;
    simd::float2 viewport{0, 0};  // view size in points, set by each layout

private:
    void scaleAboutPivot(float factor);
    void send(const simd::float4x4& model, bool isRotation) const;
    simd::float3 pivot() const;

    EngineCalls* engine_;
    const UserSettings* settings_;
    CameraUpdate onCameraControllerUpdate_;
    ViewMatricesSource getCurrentViewMatrix_;
};
