// The axis gizmo: a 70-point square in an upper corner of the 3D view that shows
// the view's rotation; a click on one of its parts turns the view to the matching
// standard view. Everything is computed from the view parameters at each use.
#pragma once

#include "app/view3d/gpurecords.h"
#include "app/view3d/viewmatrices.h"

#include <functional>
#include <optional>
#include <string>

class UserSettings;
class ViewParameters;

// A rectangle in view points, origin at the lower left.
struct ViewRect {
    float left = 0, bottom = 0, width = 0, height = 0;
};

class Gizmo {
public:
    // Names the first stored gizmo part a ray hits (the vertex-buffer store's test).
    using PartHitTest = std::function<std::optional<std::string>(simd::float3 origin, simd::float3 direction)>;

    static constexpr float squareSize = 70;
    static constexpr float sideInset = 15;
    static constexpr float topOffset = 60;

    Gizmo(ViewParameters& parameters, PartHitTest partHitTest);
    Gizmo(ViewParameters& parameters, PartHitTest partHitTest, const UserSettings& settings);

    // "interfaceOrientation": 0 left (the gizmo sits right), 1 right (it sits left).
    int interfaceOrientation() const;
    float leftEdge(float viewWidth, const ViewRect& safeArea) const;

    // Bounds included.
    bool hitTest(simd::float2 viewSize, const ViewRect& safeArea, simd::float2 point) const;
    // The point measured from the square's lower left corner.
    simd::float2 localPoint(simd::float2 point, simd::float2 viewSize, const ViewRect& safeArea) const;
    // Turns the view when the click falls on a part; answers the part hit, if any.
    std::optional<std::string> click(simd::float2 viewSize, const ViewRect& safeArea, simd::float2 point);

    // The on-screen rotation of the view only, in a fixed orthographic frame.
    ViewMatrices viewMatrices() const;
    // The shader uniforms the gizmo is drawn with, beside the scene's of the same frame.
    view3d::Uniforms uniforms(const view3d::Uniforms& scene) const;

private:
    ViewParameters* parameters_;
    PartHitTest partHitTest_;
    const UserSettings* settings_;
};
