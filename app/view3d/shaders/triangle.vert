layout(location = MESH_POSITION) in vec3 position;
layout(location = MESH_NORMAL) in vec3 normal;
layout(location = MESH_COLOR) in vec4 color;
layout(location = MESH_STATE) in uint state;

out vec3 vNormal;
out vec3 vViewPosition;
// One colour and one state a triangle (every vertex of it carries the same): flat
// spares the rasteriser a gradient for each.
flat out vec4 vColor;

void main() {
    gl_Position = u.projectionViewModelMatrix * vec4(position, 1.0);
    vNormal = mat3(u.viewModelMatrix) * normal;
    vViewPosition = viewSpacePosition(position);
    vec4 base = color;
    if ((shownMarks(state) & SELECT_MARK) != 0u) base = u.bodySelectColor;
    if ((shownMarks(state) & HOVER_MARK) != 0u) base = vec4(mix(base.rgb, u.bodySelectColor.rgb, 0.45) * 1.1, base.a);
    vColor = base;
}
