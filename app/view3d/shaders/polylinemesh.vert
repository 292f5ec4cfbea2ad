// One instance per segment: the corner (0 to 3, as the strip's records are
// start, end, start, end) picks the end and the side of the screen-space band.
layout(location = LINE_START) in vec3 startPosition;
layout(location = LINE_END) in vec3 endPosition;
layout(location = LINE_COLOR) in vec4 color;
layout(location = LINE_START_PARAMS) in vec3 startParams;  // lineWidth, uPosition, length
layout(location = LINE_END_POSITION_U) in float endU;
layout(location = LINE_STYLE) in uint style;
layout(location = LINE_STATE) in uint state;

// The colour is the segment's own, so flat: no gradient for the rasteriser to set up.
flat out vec4 vColor;
#ifndef SOLID_LINES
out float vArcLength;
flat out uint vStyle;
#endif

void main() {
    int corner = gl_VertexID % 4;
    bool atEnd = (corner & 1) == 1;
    float side = corner < 2 ? -1.0 : 1.0;
    vec4 a = u.projectionViewModelMatrix * vec4(startPosition, 1.0);
    vec4 b = u.projectionViewModelMatrix * vec4(endPosition, 1.0);
    vec2 viewport = max(u.viewport, vec2(1.0));
    vec2 screenA = a.xy / a.w * viewport * 0.5;
    vec2 screenB = b.xy / b.w * viewport * 0.5;
    vec2 along = screenB - screenA;
    vec2 dir = length(along) > 1e-6 ? normalize(along) : vec2(1.0, 0.0);
    vec2 across = vec2(-dir.y, dir.x);
    float halfWidth = max(startParams.x, 1.0) * 0.5 + 0.5;
    vec4 p = atEnd ? b : a;
    // Extend past each end by half the width so joints close.
    vec2 offset = across * side * halfWidth + dir * (atEnd ? halfWidth : -halfWidth) * 0.5;
    p.xy += offset / (viewport * 0.5) * p.w;
    gl_Position = p;

    vec4 base = color;
    if ((shownMarks(state) & SELECT_MARK) != 0u) base = u.edgeSelectColor;
    if ((shownMarks(state) & HOVER_MARK) != 0u) base = vec4(mix(base.rgb, u.edgeSelectColor.rgb, 0.6), base.a);
    vColor = base;
#ifndef SOLID_LINES
    vArcLength = (atEnd ? endU : startParams.y) * startParams.z;
    vStyle = style;
#endif
}
