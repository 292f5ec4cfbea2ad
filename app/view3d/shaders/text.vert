layout(location = 0) in vec2 position;
layout(location = 1) in vec2 textureCoordinate;
layout(location = 2) in float pixelSize;
layout(location = 3) in mat4 transformation;  // locations 3 to 6
layout(location = 7) in vec4 color;
out vec2 vTextureCoordinate;
out vec4 vColor;

void main() {
    gl_Position = u.projectionViewModelMatrix * transformation * vec4(position, 0.0, 1.0);
    vTextureCoordinate = textureCoordinate;
    vColor = color;
}
