in vec3 vNormal;
in vec3 vViewPosition;
flat in vec4 vColor;
out vec4 fragColor;

void main() {
    fragColor = vec4(shade(vColor.rgb, vNormal, vViewPosition), 1.0);
}
