// Sprites face the screen: the four records of a sprite share the anchor, and
// the corner (from the vertex number, ranges start at multiples of four) spreads
// them by sizeX and sizeY points either side of it.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 textureCoordinate;
layout(location = 2) in uvec2 size;
uniform int keepInside;  // labels (not point markers) are kept inside the view
uniform vec4 labelKeepOut;  // min x, min y, max x, max y: a panel over the view; empty when min > max
out vec2 vTextureCoordinate;

void main() {
    int corner = gl_VertexID % 4;
    vec2 spread = vec2((corner & 1) == 1 ? 1.0 : -1.0, corner < 2 ? 1.0 : -1.0);
    vec4 p = u.projectionViewModelMatrix * vec4(position, 1.0);
    vec2 viewport = max(u.viewport, vec2(1.0));
    vec2 extent = vec2(size) / (viewport * 0.5);
    if (keepInside != 0) {
        // A label stays whole in the view, however far off its anchor lies.
        vec2 centre = p.w > 1e-6 ? p.xy / p.w : sign(p.xy + vec2(1e-9)) * 1e6;
        centre = clamp(centre, -1.0 + extent, 1.0 - extent);
        // A label under the panel is read below it.
        vec2 low = centre - extent, high = centre + extent;
        if (labelKeepOut.x <= labelKeepOut.z && high.x > labelKeepOut.x && low.x < labelKeepOut.z &&
            high.y > labelKeepOut.y && low.y < labelKeepOut.w)
            centre.y = max(labelKeepOut.y - extent.y, -1.0 + extent.y);
        gl_Position = vec4(centre + spread * extent, 0.0, 1.0);
    } else {
        p.xy += spread * extent * p.w;
        gl_Position = p;
    }
    vTextureCoordinate = textureCoordinate;
}
