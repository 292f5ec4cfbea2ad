// The camera state of the 3D view: the camera, the target matrices the engine was
// last told, the animations the screen shows on the way to them, saved views and
// the shading settings. A value held by the controller; readers take copies.
#pragma once

#include "app/view3d/cameras.h"
#include "app/view3d/interpolators.h"
#include "app/view3d/quaternion.h"
#include "app/view3d/shadinguniforms.h"
#include "app/view3d/viewmatrices.h"
#include "engine/workplane.h"

#include <optional>
#include <variant>
#include <vector>

class EngineCalls;
class UserSettings;

class ViewParameters {
public:
    using Clock = double (*)();

    // Tells the engine the perspective flag and the first matrices at once.
    explicit ViewParameters(EngineCalls& engine);
    ViewParameters(EngineCalls& engine, const UserSettings& settings, Clock clock);

    // --- matrices --------------------------------------------------------------------
    // The targets.
    ViewMatrices viewMatrices() const;
    // What the screen shows now: the running view animation's matrix if there is one.
    ViewMatrices currentViewMatrices() const;
    ShadingUniforms shadingUniforms() const;
    // The running projection animation's matrix, else the target projection.
    simd::float4x4 currentProjectionMatrix() const;
    // Drops animations whose time is up (once per frame).
    void dropFinishedAnimations();

    // Drawable size in points; an empty or non-finite size is ignored.
    void resize(simd::float2 size);
    void updateProjectionMatrix();

    // --- changing the view ---------------------------------------------------------------
    // A non-finite matrix is ignored: it would reach the engine as NaN.
    void setViewMatrix(const simd::float4x4& matrix, bool animated);
    // The whole report is ignored when any of its matrices is not finite.
    void setProjectionMatrix(const simd::float4x4& projection, const simd::float4x4& view,
                             const simd::float4x4& model, bool animated);
    // Turns about the engine's target point, which keeps its place on screen.
    void setViewOrientation(view3d::Quaternion orientation);
    void rotateToTopView();
    void rotateToBottomView();
    void rotateToFrontView();
    void rotateToBackView();
    void rotateToPositiveXView();
    void rotateToNegativeXView();
    void setViewFromWorkplane(const zp::Workplane& workplane, simd::double2 center);
    void setDefaultView(bool animated);
    void pushCurrentViewMatrix();
    void popCurrentViewMatrix();
    void switchToOrthographic();
    void switchToPerspective();

    // --- stored settings, read through the settings facade ---------------------------------
    double materialShine() const;
    bool drawEdges() const;
    double diffuseFactor() const;
    double ambientFactor() const;
    double specularFactor() const;
    double lightFactor() const;
    double fovy() const;  // degrees

    const CameraProtocol& activeCamera() const;
    double now() const { return clock_(); }

    float aspectRatio = 1;
    bool perspective = false;
    float defaultViewScale = 0.6f;
    std::variant<PerspectiveCamera, OrthoCamera> camera;
    std::optional<ViewMatrixInterpolator> viewMatrixInterpolator;
    std::optional<ProjectionMatrixInterpolator> projectionMatrixInterpolator;
    simd::float4x4 modelMatrix = simd::float4x4::identity();
    simd::float4x4 viewMatrix = simd::float4x4::identity();
    simd::float4x4 projectionMatrix = simd::float4x4::identity();
    simd::float4x4 viewportMatrix = simd::float4x4::identity();
    std::vector<simd::float4x4> viewStacks;

private:
    CameraProtocol& activeCamera();
    void tellEngineMatrices(const simd::float4x4& view);
    void startProjectionBlend(const simd::float4x4& from, double duration);
    struct WorkplaneAxes {
        simd::float3 x, y, normal, origin;
    };
    WorkplaneAxes visibleWorkplaneAxes() const;

    EngineCalls* engine_;
    const UserSettings* settings_;
    Clock clock_;
};
