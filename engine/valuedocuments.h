// The small value documents the curve, element and property documents embed:
// the identity "id", the vectors "v2", "v4", "v4f", "v3f" and the matrices
// "m4x4" and "m4x4f". Readers never look at a nested document's "_type".
#pragma once

#include "engine/base/simd.h"
#include "engine/zephanid.h"

#include <nlohmann/json.hpp>

namespace zp {

void to_json(nlohmann::json& document, ZephanId const& id);
void from_json(nlohmann::json const& document, ZephanId& id);

}  // namespace zp

namespace nlohmann {

#define ZP_VALUE_DOCUMENT(Type)                                          \
    template <> struct adl_serializer<Type> {                            \
        static void to_json(json& document, Type const& value);          \
        static void from_json(json const& document, Type& value);        \
    }

ZP_VALUE_DOCUMENT(zp::double2);
ZP_VALUE_DOCUMENT(zp::double4);
ZP_VALUE_DOCUMENT(zp::float4);
ZP_VALUE_DOCUMENT(zp::float3);
ZP_VALUE_DOCUMENT(zp::double4x4);
ZP_VALUE_DOCUMENT(zp::float4x4);

#undef ZP_VALUE_DOCUMENT

}  // namespace nlohmann
