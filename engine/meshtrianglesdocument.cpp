/*
 * Turns a mesh's triangles into one base64 string and back. Writing appends a 48-character group
 * per triangle; reading cuts the string at the same stride and decodes each group by itself. This
 * works because 36 bytes divide evenly by three, so a group ends without padding and shares no
 * character with its neighbour.
 */
#include "engine/meshtrianglesdocument.h"

#include "engine/base64.h"
#include "engine/typeparsetraits.h"

#include <bit>
#include <cstring>

namespace {

using Triangles = std::vector<zp::BaseTriangle<zp::float3>>;

// Both directions copy the floats' bytes as they lie in memory, so a big-endian host would write
// and read each coordinate reversed.
static_assert(std::endian::native == std::endian::little, "the packed coordinates are little-endian binary32");

constexpr std::size_t kTriangleBytes = 36;
// Base64 turns 3 bytes into 4 characters: 36 / 3 * 4 = 48.
constexpr std::size_t kTriangleChars = 48;

}  // namespace

namespace nlohmann {

void adl_serializer<Triangles>::to_json(json& document, Triangles const& triangles) {
    std::string data;
    data.reserve(triangles.size() * kTriangleChars);
    unsigned char packed[kTriangleBytes];
    for (const auto& triangle : triangles) {
        for (std::size_t c = 0; c < 3; ++c) {
            // Going through a plain float array keeps the stride at 12 bytes whatever size float3
            // has; corner 2 fills bytes 24 to 35.
            const float xyz[3] = {triangle.corners[c].x, triangle.corners[c].y, triangle.corners[c].z};
            std::memcpy(packed + 12 * c, xyz, sizeof xyz);
        }
        zp::base64EncodeAppend(packed, kTriangleBytes, data);
    }
    document = json{{"_type", zp::TypeParseTraits<Triangles>::name},
                    {"_format", "9_IEEE754_binary32"},
                    {"data", std::move(data)}};
}

void adl_serializer<Triangles>::from_json(json const& document, Triangles& triangles) {
    const json& value = document.at("data");
    if (!value.is_string())
        throw json::type_error::create(302, std::string("type must be string, but is ") + value.type_name(), &value);
    const auto& data = value.get_ref<const json::string_t&>();
    // Cleared before the length test, so a bad length leaves an empty list and not the old
    // triangles.
    triangles.clear();
    if (data.size() % kTriangleChars != 0) return;
    triangles.reserve(data.size() / kTriangleChars);
    std::string bytes;
    for (std::size_t at = 0; at < data.size(); at += kTriangleChars) {
        zp::base64DecodeInto(data.data() + at, kTriangleChars, bytes);
        // A padded group decodes to fewer than 36 bytes, and the copies below would read past its
        // end.
        if (bytes.size() != kTriangleBytes) continue;
        zp::BaseTriangle<zp::float3> triangle;
        for (std::size_t c = 0; c < 3; ++c) {
            float xyz[3];
            std::memcpy(xyz, bytes.data() + 12 * c, sizeof xyz);
            triangle.corners[c] = {xyz[0], xyz[1], xyz[2]};
        }
        triangles.push_back(triangle);
    }
}

}  // namespace nlohmann
