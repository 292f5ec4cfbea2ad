uniform sampler2D spriteTexture;
in vec2 vTextureCoordinate;
out vec4 fragColor;

void main() {
    vec4 texel = texture(spriteTexture, vTextureCoordinate);
    if (texel.a <= 0.002) discard;
    fragColor = texel;
}
