// Filling Uniforms for the scene and for the gizmo.
#include "app/view3d/frameuniforms.h"

#include <cmath>

namespace view3d {

namespace {

// Packs matrices, camera data, colours and screen rectangles into the Uniforms record, once for
// the scene and once for the gizmo. Both go through fillMatrices, which derives the products and
// the camera vectors from the three base matrices. The gizmo's record borrows the viewport from
// the scene's, so sceneUniforms has to run first; gizmoPlacement also reads the scene's safe area.
float3 viewingDirection(float4x4 const& view) {
    float3 const row{view[0].z, view[1].z, view[2].z};
    float const length = std::sqrt(simd::dot(row, row));
    return length > 0 ? float3{-row.x / length, -row.y / length, -row.z / length} : float3{0, 0, -1};
}

void fillMatrices(Uniforms& u, float4x4 const& projection, float4x4 const& view, float4x4 const& model, float scale) {
    u.projectionMatrix = projection;
    u.viewMatrix = view;
    u.modelMatrix = model;
    u.projectionViewModelMatrix = projection * view * model;
    u.viewModelMatrix = view * model;
    u.cameraPosition = cameraPosition(view);
    u.cameraDirection = viewingDirection(view);
    u.scale = scale;
}

}  // namespace

Uniforms sceneUniforms(ViewParameters& parameters, float2 viewSize, ViewRect safeArea, SelectionColors const& colors) {
    ViewMatrices const current = parameters.currentViewMatrices();
    // Both matrices are read before finished animations are dropped, so an animation's last value
    // reaches view and projection alike.
    float4x4 const projection = parameters.currentProjectionMatrix();
    parameters.dropFinishedAnimations();

    Uniforms u;
    fillMatrices(u, projection, current.viewMatrix, parameters.modelMatrix, current.scale.x);
    u.viewport = viewSize;
    u.contourHighlightColor = colors.contourHighlightColor;
    u.bodySelectColor = colors.bodySelectColor;
    u.edgeSelectColor = colors.edgeSelectColor;
    u.contourSelectColor = colors.contourSelectColor;
    u.safeareaRect = {safeArea.left, safeArea.bottom, safeArea.width, safeArea.height};
    return u;
}

Uniforms gizmoUniforms(ViewMatrices const& m, Uniforms const& scene) {
    Uniforms u;
    fillMatrices(u, m.projectionMatrix, m.viewMatrix, m.modelMatrix, m.scale.x);
    u.viewport = scene.viewport;
    float4 const black{0, 0, 0, 1};
    // The gizmo shows no selection, so the mark colours are plain black and the safe area is the
    // whole viewport.
    u.contourHighlightColor = u.bodySelectColor = u.edgeSelectColor = u.contourSelectColor = black;
    u.safeareaRect = {0, 0, scene.viewport.x, scene.viewport.y};
    return u;
}

// Unpacks safeareaRect in the order sceneUniforms wrote it: left, bottom, width, height. In a view
// 800 points wide with the gizmo on the right, the result is (70, 715, 60).
float3 gizmoPlacement(Gizmo const& gizmo, Uniforms const& scene) {
    ViewRect const safeArea{scene.safeareaRect.x, scene.safeareaRect.y, scene.safeareaRect.z, scene.safeareaRect.w};
    return {Gizmo::squareSize, gizmo.leftEdge(scene.viewport.x, safeArea), Gizmo::topOffset};
}

}  // namespace view3d
