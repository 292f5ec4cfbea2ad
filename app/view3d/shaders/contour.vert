layout(location = MESH_POSITION) in vec3 position;
layout(location = MESH_COLOR) in vec4 color;
layout(location = MESH_STATE) in uint state;
out vec4 vColor;

void main() {
    gl_Position = u.projectionViewModelMatrix * vec4(position, 1.0);
    vec4 base = color;
    if ((shownMarks(state) & SELECT_MARK) != 0u) base = u.contourSelectColor;
    if ((shownMarks(state) & HOVER_MARK) != 0u) base = u.contourHighlightColor;
    vColor = base;
}
