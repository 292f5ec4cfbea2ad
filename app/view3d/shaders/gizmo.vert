// The gizmo is drawn with its own uniforms and mapped into its square: side,
// left edge and distance from the top, in points.
layout(location = MESH_POSITION) in vec3 position;
layout(location = MESH_NORMAL) in vec3 normal;
layout(location = MESH_COLOR) in vec4 color;
uniform vec3 gizmoPlacement;

out vec3 vNormal;
out vec3 vViewPosition;
out vec4 vColor;

void main() {
    vec4 p = u.projectionViewModelMatrix * vec4(position, 1.0);
    vec2 ndc = p.xy / p.w;
    vec2 viewport = max(u.viewport, vec2(1.0));
    float side = gizmoPlacement.x;
    vec2 lowerLeft = vec2(gizmoPlacement.y, viewport.y - gizmoPlacement.z - side);
    vec2 point = lowerLeft + (ndc * 0.5 + 0.5) * side;
    // The depth range 0..1 of the gizmo projection, moved to the front of the scene.
    gl_Position = vec4(point / viewport * 2.0 - 1.0, p.z / p.w * 2.0 - 1.0, 1.0);
    vNormal = mat3(u.viewModelMatrix) * normal;
    vViewPosition = vec3(0.0, 0.0, -1.0);
    vColor = color;
}
