// The atlas holds signed distances with the outline at one half.
uniform sampler2D glyphAtlas;
in vec2 vTextureCoordinate;
in vec4 vColor;
out vec4 fragColor;

void main() {
    float distance = texture(glyphAtlas, vTextureCoordinate).r;
    float width = max(fwidth(distance), 1e-4);
    float coverage = smoothstep(0.5 - width, 0.5 + width, distance);
    if (coverage <= 0.002) discard;
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
