// Fixed-layout vertex, identity and uniform records shared by the vertex-buffer
// store and the GLSL programs (shaders/gpurecords.glsl declares the same layouts,
// with ShadingUniforms of shadinguniforms.h). The
// byte offsets are checked here, so a field moved on one side fails the build.
#pragma once

#include "engine/base/simd.h"
#include "engine/zephanid.h"

#include <cstddef>
#include <cstdint>

namespace view3d {

using simd::float2;
using simd::float3;
using simd::float4;
using simd::float4x4;

// The GPU copy of zp::ZephanId; all zeros names no element.
struct MeshZephanId {
    uint8_t type = 0;
    uint32_t elementId = 0;
    uint32_t topologyId = 0;

    constexpr MeshZephanId() = default;
    constexpr MeshZephanId(uint8_t t, uint32_t e, uint32_t topo) : type(t), elementId(e), topologyId(topo) {}
    constexpr MeshZephanId(zp::ZephanId id) : type(id.type), elementId(id.elementId), topologyId(id.topologyId) {}
    constexpr operator zp::ZephanId() const { return {type, elementId, topologyId}; }
    constexpr bool operator==(MeshZephanId const&) const = default;
};

// Bits of the per-vertex state byte that the hover and selection marks set.
enum MarkBits : uint8_t { HoverMark = 1, SelectMark = 2 };

struct MeshVertex {
    float3 position;
    float3 normal;
    float4 color;
    MeshZephanId meshZephanId;
    uint8_t state = 0;
};

// A corner of the model's opaque faces, shared by the triangles of one face: the
// normal packed ten bits a lane (GL_INT_2_10_10_10_REV), the colour eight.
struct FaceVertex {
    float position[3] = {0, 0, 0};
    uint32_t normal = 0;
    uint8_t color[4] = {0, 0, 0, 0};

    bool operator==(FaceVertex const&) const = default;
};

// The vertices [begin, end) of one face's run in a buffer of FaceVertex.
struct FaceRun {
    MeshZephanId id;
    uint32_t begin = 0;
    uint32_t end = 0;
};

// A unit vector in the signed ten-bit lanes of GL_INT_2_10_10_10_REV.
inline uint32_t packNormal(float3 n) {
    auto lane = [](float v) {
        float const clamped = v < -1 ? -1 : (v > 1 ? 1 : v);
        auto const q = int32_t(clamped * 511.0f + (clamped < 0 ? -0.5f : 0.5f));
        return uint32_t(q) & 0x3ffu;
    };
    return lane(n.x) | (lane(n.y) << 10) | (lane(n.z) << 20);
}

inline float3 unpackNormal(uint32_t packed) {
    auto lane = [packed](int shift) {
        int32_t q = int32_t((packed >> shift) & 0x3ffu);
        if (q >= 512) q -= 1024;
        float const v = float(q) / 511.0f;
        return v < -1 ? -1.0f : v;
    };
    return {lane(0), lane(10), lane(20)};
}

inline uint8_t colorByte(float v) { return uint8_t(v <= 0 ? 0 : (v >= 1 ? 255 : int(v * 255.0f + 0.5f))); }

struct MeshVertexNoNormal {
    float3 position;
    float4 color;
    MeshZephanId meshZephanId;
    uint8_t state = 0;
};

struct PolylineTriStripVertex {
    float3 position;
    float4 color;
    float lineWidth = 0;
    float uPosition = 0;
    float length = 0;
    uint8_t style = 0;
    MeshZephanId meshZephanId;
    uint8_t state = 0;
};

struct WorkplaneVertex {
    float3 position;
    float3 normal;
    float3 color;
    float2 textureCoordinate;
};

struct TextVertex {
    float2 position;
    float2 textureCoordinate;
    float pixelSize = 0;
    float4x4 transformation;
    float4 color;
};

struct SymbolVertex {
    float3 position;
    float2 textureCoordinate;
    uint32_t sizeX = 0;
    uint32_t sizeY = 0;
};

// Uploaded as it is into the std140 block "Uniforms"; the pads are the ones
// std140 would otherwise fill differently.
struct Uniforms {
    float4x4 projectionMatrix;
    float4x4 modelMatrix;
    float4x4 viewMatrix;
    float4x4 projectionViewModelMatrix;
    float3 cameraPosition;
    float3 cameraDirection;
    float scale = 0;
    // 1 draws the hover and selection marks, 0 (a thumbnail) draws the model only.
    float marksShown = 1;
    float2 viewport;
    float4 contourHighlightColor;
    float4 bodySelectColor;
    float4 edgeSelectColor;
    float4 contourSelectColor;
    float4 safeareaRect;
    // view × model, once a frame instead of once a vertex.
    float4x4 viewModelMatrix;
};

static_assert(sizeof(MeshZephanId) == 12 && alignof(MeshZephanId) == 4);
static_assert(offsetof(MeshZephanId, elementId) == 4 && offsetof(MeshZephanId, topologyId) == 8);

static_assert(sizeof(MeshVertex) == 64 && alignof(MeshVertex) == 16);
static_assert(offsetof(MeshVertex, normal) == 16 && offsetof(MeshVertex, color) == 32);
static_assert(offsetof(MeshVertex, meshZephanId) == 48 && offsetof(MeshVertex, state) == 60);

static_assert(sizeof(FaceVertex) == 20 && offsetof(FaceVertex, normal) == 12 && offsetof(FaceVertex, color) == 16);

static_assert(sizeof(MeshVertexNoNormal) == 48);
static_assert(offsetof(MeshVertexNoNormal, color) == 16 && offsetof(MeshVertexNoNormal, meshZephanId) == 32);
static_assert(offsetof(MeshVertexNoNormal, state) == 44);

static_assert(sizeof(PolylineTriStripVertex) == 64);
static_assert(offsetof(PolylineTriStripVertex, color) == 16 && offsetof(PolylineTriStripVertex, lineWidth) == 32);
static_assert(offsetof(PolylineTriStripVertex, uPosition) == 36 && offsetof(PolylineTriStripVertex, length) == 40);
static_assert(offsetof(PolylineTriStripVertex, style) == 44 && offsetof(PolylineTriStripVertex, meshZephanId) == 48);
static_assert(offsetof(PolylineTriStripVertex, state) == 60);

static_assert(sizeof(WorkplaneVertex) == 64);
static_assert(offsetof(WorkplaneVertex, normal) == 16 && offsetof(WorkplaneVertex, color) == 32);
static_assert(offsetof(WorkplaneVertex, textureCoordinate) == 48);

static_assert(sizeof(TextVertex) == 112);
static_assert(offsetof(TextVertex, textureCoordinate) == 8 && offsetof(TextVertex, pixelSize) == 16);
static_assert(offsetof(TextVertex, transformation) == 32 && offsetof(TextVertex, color) == 96);

static_assert(sizeof(SymbolVertex) == 32);
static_assert(offsetof(SymbolVertex, textureCoordinate) == 16 && offsetof(SymbolVertex, sizeX) == 24);
static_assert(offsetof(SymbolVertex, sizeY) == 28);

static_assert(sizeof(Uniforms) == 448 && offsetof(Uniforms, viewModelMatrix) == 384);
static_assert(offsetof(Uniforms, modelMatrix) == 64 && offsetof(Uniforms, viewMatrix) == 128);
static_assert(offsetof(Uniforms, projectionViewModelMatrix) == 192 && offsetof(Uniforms, cameraPosition) == 256);
static_assert(offsetof(Uniforms, cameraDirection) == 272 && offsetof(Uniforms, scale) == 288);
static_assert(offsetof(Uniforms, viewport) == 296 && offsetof(Uniforms, contourHighlightColor) == 304);
static_assert(offsetof(Uniforms, bodySelectColor) == 320 && offsetof(Uniforms, edgeSelectColor) == 336);
static_assert(offsetof(Uniforms, contourSelectColor) == 352 && offsetof(Uniforms, safeareaRect) == 368);

}  // namespace view3d
