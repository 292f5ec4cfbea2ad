layout(location = MESH_POSITION) in vec3 position;
layout(location = MESH_NORMAL) in vec3 normal;
layout(location = MESH_COLOR) in vec4 color;

out vec3 vNormal;
out vec3 vViewPosition;
out vec4 vColor;

void main() {
    gl_Position = u.projectionViewModelMatrix * vec4(position, 1.0);
    vNormal = mat3(u.viewModelMatrix) * normal;
    vViewPosition = viewSpacePosition(position);
    vColor = color;
}
