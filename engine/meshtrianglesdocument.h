// The "meshtrivec" document: a mesh's triangles packed as little-endian binary32
// coordinates in base64, 48 characters per triangle, instead of number arrays.
#pragma once

#include "engine/base/simd.h"
#include "engine/basetriangle.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace nlohmann {

template <> struct adl_serializer<std::vector<zp::BaseTriangle<zp::float3>>> {
    static void to_json(json& document, std::vector<zp::BaseTriangle<zp::float3>> const& triangles);
    // A "data" whose length is not a multiple of 48 gives no triangles; a piece that
    // ends in padding is skipped; a character outside the alphabet fails.
    static void from_json(json const& document, std::vector<zp::BaseTriangle<zp::float3>>& triangles);
};

}  // namespace nlohmann
