// The shading record the fragment shaders read: 64 bytes, laid out as the GPU
// expects it (the edge flag is one byte at offset 48; the rest is padding).
#pragma once

#include "engine/base/simd.h"

#include <cstddef>
#include <cstdint>

struct ShadingUniforms {
    simd::float4 materialColor{1, 1, 1, 1};
    simd::float4 specularColor{1, 1, 1, 1};
    float materialShine = 50;
    float lightFactor = 1;
    float diffuseFactor = 0.5f;
    float ambientFactor = 0.5f;
    uint8_t drawEdges = 0;
    uint8_t padding[15]{};
};

static_assert(sizeof(ShadingUniforms) == 64);
static_assert(offsetof(ShadingUniforms, specularColor) == 16);
static_assert(offsetof(ShadingUniforms, materialShine) == 32);
static_assert(offsetof(ShadingUniforms, lightFactor) == 36);
static_assert(offsetof(ShadingUniforms, diffuseFactor) == 40);
static_assert(offsetof(ShadingUniforms, ambientFactor) == 44);
static_assert(offsetof(ShadingUniforms, drawEdges) == 48);
