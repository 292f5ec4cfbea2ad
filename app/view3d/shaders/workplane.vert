layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
layout(location = 3) in vec2 textureCoordinate;
out vec3 vColor;
out vec2 vGrid;

void main() {
    gl_Position = u.projectionViewModelMatrix * vec4(position, 1.0);
    vColor = color;
    vGrid = textureCoordinate;
}
