// Sprites face the screen: the four records of a sprite share the anchor, and
// the corner (from the vertex number, ranges start at multiples of four) spreads
// them by sizeX and sizeY points either side of it.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 textureCoordinate;
layout(location = 2) in uvec2 size;
out vec2 vTextureCoordinate;

void main() {
    int corner = gl_VertexID % 4;
    vec2 spread = vec2((corner & 1) == 1 ? 1.0 : -1.0, corner < 2 ? 1.0 : -1.0);
    vec4 p = u.projectionViewModelMatrix * vec4(position, 1.0);
    vec2 viewport = max(u.viewport, vec2(1.0));
    p.xy += spread * vec2(size) / (viewport * 0.5) * p.w;
    gl_Position = p;
    vTextureCoordinate = textureCoordinate;
}
