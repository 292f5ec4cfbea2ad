// Shared by every program (placed after the version line). The blocks match
// Uniforms and ShadingUniforms of gpurecords.h byte for byte (std140).
layout(std140) uniform Uniforms {
    mat4 projectionMatrix;
    mat4 modelMatrix;
    mat4 viewMatrix;
    mat4 projectionViewModelMatrix;
    vec3 cameraPosition;
    float cameraPositionLane;
    vec3 cameraDirection;
    float cameraDirectionLane;
    float scale;
    float marksShown;
    vec2 viewport;
    vec4 contourHighlightColor;
    vec4 bodySelectColor;
    vec4 edgeSelectColor;
    vec4 contourSelectColor;
    vec4 safeareaRect;
    mat4 viewModelMatrix;
} u;

layout(std140) uniform ShadingUniforms {
    vec4 materialColor;
    vec4 specularColor;
    float materialShine;
    float lightFactor;
    float diffuseFactor;
    float ambientFactor;
    uint drawEdges;
} shading;

// State byte bits written by the hover and selection marks.
const uint HOVER_MARK = 1u;
const uint SELECT_MARK = 2u;

// The marks of a vertex's state this frame shows: none in a thumbnail.
uint shownMarks(uint state) { return u.marksShown > 0.5 ? state : 0u; }

// Vertex attribute locations of the records.
#define MESH_POSITION 0
#define MESH_NORMAL 1
#define MESH_COLOR 2
#define MESH_STATE 3

#define LINE_START 0
#define LINE_END 1
#define LINE_COLOR 2
#define LINE_START_PARAMS 3
#define LINE_END_POSITION_U 4
#define LINE_STYLE 5
#define LINE_STATE 6

// Headlight shading in view space, two-sided so open sheets light from both sides.
vec3 shade(vec3 baseColor, vec3 viewNormal, vec3 viewPosition) {
    vec3 n = normalize(viewNormal);
    vec3 toEye = normalize(-viewPosition);
    if (dot(n, toEye) < 0.0) n = -n;
    float diffuse = max(dot(n, toEye), 0.0);
    vec3 halfway = normalize(toEye + vec3(0.0, 0.0, 1.0));
    float specular = pow(max(dot(n, halfway), 0.0), max(shading.materialShine, 1.0));
    vec3 lit = baseColor * shading.materialColor.rgb * (shading.ambientFactor + shading.diffuseFactor * diffuse)
             + shading.specularColor.rgb * specular * 0.15;
    return lit * shading.lightFactor;
}

// Position in view space for lighting. An orthographic camera looks along -z from
// far away, so the direction to the eye is then (0, 0, 1) everywhere.
vec3 viewSpacePosition(vec3 position) {
    vec4 p = u.viewModelMatrix * vec4(position, 1.0);
    return u.projectionMatrix[3][3] == 1.0 ? vec3(0.0, 0.0, -1.0) : p.xyz;
}
