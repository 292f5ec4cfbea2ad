// The per-frame uniforms of the scene and of the axis gizmo, from the view
// parameters as the screen shows them now (animations included).
#pragma once

#include "app/view3d/gizmo.h"
#include "app/view3d/gpurecords.h"
#include "app/view3d/viewparameters.h"

namespace view3d {

// The four mark colours of the engine's settings.
struct SelectionColors {
    float4 contourHighlightColor{1, 0.6f, 0, 1};
    float4 bodySelectColor{0.2f, 0.5f, 1, 1};
    float4 edgeSelectColor{0.1f, 0.35f, 0.9f, 1};
    float4 contourSelectColor{0.2f, 0.5f, 1, 1};
};

// Takes the current animation values, then drops animations that are over
// (this frame still shows the value just taken).
Uniforms sceneUniforms(ViewParameters& parameters, float2 viewSize, ViewRect safeArea, SelectionColors const& colors);

Uniforms gizmoUniforms(ViewMatrices const& gizmoMatrices, Uniforms const& scene);

// Side, left edge and offset from the top of the gizmo's square, in points.
float3 gizmoPlacement(Gizmo const& gizmo, Uniforms const& scene);

}  // namespace view3d
