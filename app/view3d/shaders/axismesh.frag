in vec4 vColor;
in float vArcLength;
flat in uint vStyle;
out vec4 fragColor;

void main() {
    // Construction lines (style 1) are dashed along their length, 4 mm on, 4 mm off.
    if (vStyle == 1u && fract(vArcLength / 0.008) > 0.5) discard;
    fragColor = vColor;
}
