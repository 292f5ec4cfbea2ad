// Placement, matrices and clicks of the axis gizmo.
#include "app/view3d/gizmo.h"

#include "app/services/usersettings.h"
#include "app/view3d/decomposedmatrix.h"
#include "app/view3d/viewparameters.h"

#include <string_view>

using simd::float2;
using simd::float4x4;

// Places the axis gizmo's square, builds the matrices it is drawn with and turns clicks into
// standard views. leftEdge is the one source of the horizontal position, shared by hitTest and
// localPoint. viewMatrices serves both drawing, through uniforms, and picking, through click, so a
// click meets the gizmo as it is shown. The view parameters and settings are held by pointer and
// must outlive the gizmo.
Gizmo::Gizmo(ViewParameters& parameters, PartHitTest partHitTest)
    : Gizmo(parameters, std::move(partHitTest), UserSettings::standard()) {}

Gizmo::Gizmo(ViewParameters& parameters, PartHitTest partHitTest, const UserSettings& settings)
    : parameters_(&parameters), partHitTest_(std::move(partHitTest)), settings_(&settings) {}

int Gizmo::interfaceOrientation() const { return settings_->view().interfaceOrientation; }

float Gizmo::leftEdge(float viewWidth, const ViewRect& safeArea) const {
    // The gizmo sits on the side opposite to the chosen interface orientation.
    if (settings_->view().orientation() == GeneralSettings::InterfaceOrientation::right)
        return safeArea.left + sideInset;
    // In a view 800 points wide this is 800 - 70 - 15 = 715.
    return viewWidth - squareSize - sideInset;
}

bool Gizmo::hitTest(float2 viewSize, const ViewRect& safeArea, float2 point) const {
    const float x0 = leftEdge(viewSize.x, safeArea);
    // y grows upwards, so the top edge is below the view's height: with a height of 600 the square
    // reaches from 470 to 540.
    const float top = viewSize.y - topOffset;
    return point.x >= x0 && point.x <= x0 + squareSize && point.y >= top - squareSize && point.y <= top;
}

float2 Gizmo::localPoint(float2 point, float2 viewSize, const ViewRect& safeArea) const {
    // The inner bracket is the distance below the square's top edge. For a height of 600 and a
    // point at y = 500 it is 40, so the local y is 70 - 40 = 30.
    return {point.x - leftEdge(viewSize.x, safeArea), squareSize - (viewSize.y - point.y - topOffset)};
}

ViewMatrices Gizmo::viewMatrices() const {
    const ViewMatrices scene = parameters_->currentViewMatrices();
    const auto d = DecomposedMatrix::of(scene.viewMatrix);
    // A view that cannot be decomposed has no rotation to show, so the scene's own matrices are
    // passed on.
    if (!d) return scene;
    ViewMatrices m;
    // Only the quaternion is kept, so panning and zooming the scene do not move the gizmo; its
    // camera stays 3 units from the origin.
    m.viewMatrix = view3d::lookAt({0, 0, 3}, {0, 0, 0}, {0, 1, 0}) * view3d::rotationMatrix(d->quaternion);
    // Fixed orthographic frame showing -1.2...1.2 gizmo units both ways.
    m.projectionMatrix[0] = {0.8333333f, 0, 0, 0};
    m.projectionMatrix[1] = {0, 0.8333333f, 0, 0};
    m.projectionMatrix[2] = {0, 0, -0.001f, 0};
    m.projectionMatrix[3] = {0, 0, 0.0000001f, 1};
    m.modelMatrix = float4x4::identity();
    // The model matrix is the identity and can be left out of the product.
    m.projectionViewModelMatrix = m.projectionMatrix * m.viewMatrix;
    m.viewportMatrix = float4x4::identity();
    const auto g = DecomposedMatrix::of(m.viewMatrix);
    m.scale = g ? g->scale : simd::float3{1, 1, 1};
    m.perspective = false;
    return m;
}

view3d::Uniforms Gizmo::uniforms(const view3d::Uniforms& scene) const {
    const ViewMatrices m = viewMatrices();
    view3d::Uniforms u;
    u.projectionMatrix = m.projectionMatrix;
    u.viewMatrix = m.viewMatrix;
    u.modelMatrix = m.modelMatrix;
    u.projectionViewModelMatrix = m.projectionViewModelMatrix;
    u.viewModelMatrix = m.viewMatrix * m.modelMatrix;
    u.cameraPosition = view3d::cameraPosition(m.viewMatrix);
    const float4x4& v = m.viewMatrix;
    u.cameraDirection = -simd::normalize(simd::float3{v[0].z, v[1].z, v[2].z});
    u.scale = m.scale.x;
    u.viewport = scene.viewport;
    const simd::float4 black{0, 0, 0, 1};
    u.contourHighlightColor = u.bodySelectColor = u.edgeSelectColor = u.contourSelectColor = black;
    // Only the viewport comes from the scene; the gizmo is not confined to the scene's safe area.
    u.safeareaRect = {0, 0, scene.viewport.x, scene.viewport.y};
    return u;
}

std::optional<std::string> Gizmo::click(float2 viewSize, const ViewRect& safeArea, float2 point) {
    const float2 local = localPoint(point, viewSize, safeArea);
    // The ray is built for a viewport of the square's own size, which is why the point has to be
    // made local first.
    const PickRay ray = viewMatrices().pickRay(local, {squareSize, squareSize});
    std::optional<std::string> part = partHitTest_ ? partHitTest_(ray.origin, ray.direction) : std::nullopt;
    if (!part) return part;
    // Refers to the text inside part, so part must stay unchanged while the name is compared.
    const std::string_view name = *part;
    // A cylinder counts as the positive end of its axis. A name matching no branch is still
    // returned, but leaves the view as it is.
    if (name == "X_Top" || name == "X_Cylinder") parameters_->rotateToPositiveXView();
    else if (name == "X_Bottom") parameters_->rotateToNegativeXView();
    else if (name == "Y_Top" || name == "Y_Cylinder") parameters_->rotateToFrontView();
    else if (name == "Y_Bottom") parameters_->rotateToBackView();
    else if (name == "Z_Top" || name == "Z_Cylinder") parameters_->rotateToTopView();
    else if (name == "Z_Bottom") parameters_->rotateToBottomView();
    return part;
}
