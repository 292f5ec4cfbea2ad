flat in vec4 vColor;
#ifndef SOLID_LINES
in float vArcLength;
flat in uint vStyle;
#endif
out vec4 fragColor;

void main() {
#ifndef SOLID_LINES
    // Construction lines (style 1) are dashed along their length, 4 mm on, 4 mm off.
    if (vStyle == 1u && fract(vArcLength / 0.008) > 0.5) discard;
#endif
    fragColor = vColor;
}
