// Grid lines fall on whole grid coordinates, every tenth one stronger.
in vec3 vColor;
in vec2 vGrid;
out vec4 fragColor;

float lineCoverage(vec2 coordinate) {
    vec2 width = max(fwidth(coordinate), vec2(1e-6));
    vec2 distanceToLine = abs(fract(coordinate - 0.5) - 0.5) / width;
    return 1.0 - min(min(distanceToLine.x, distanceToLine.y), 1.0);
}

void main() {
    float minor = lineCoverage(vGrid);
    float major = lineCoverage(vGrid / 10.0);
    float alpha = max(minor * 0.35, major * 0.6);
    if (alpha <= 0.002) discard;
    fragColor = vec4(vColor, alpha);
}
