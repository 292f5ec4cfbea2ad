/*
 * Checks how a triangle list is written as JSON, read back, and treated when its data is
 * malformed. The expected text comes from piecesOf, which encodes the raw coordinates itself, so
 * the writer is held against a second encoding and not just against its own reader. read wraps a
 * bare string in a document with nothing but "data", so the length and padding cases can vary that
 * string alone.
 */
#include "engine/meshtrianglesdocument.h"

#include "engine/base64.h"
#include "engine/jsondocument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using nlohmann::json;
using namespace zp;

namespace {

using Triangles = std::vector<BaseTriangle<float3>>;

// The -0.0f and 1e-3f are there for the round trip: the first could lose its sign, the second has
// no exact binary value.
BaseTriangle<float3> triangle(float base) {
    return {{float3{base, base + 1, base + 2}, float3{-base, 0.5f, 1e-3f}, float3{3.25f, -0.0f, 7}}};
}

// Nine floats of 4 bytes make 36 bytes a triangle. As 36 divides by 3, encoding the whole run at
// once gives the same text as encoding triangle by triangle: 48 characters each, without padding.
std::string piecesOf(const Triangles& triangles) {
    std::string bytes;
    for (const auto& t : triangles)
        for (const auto& c : t.corners) {
            const float xyz[3] = {c.x, c.y, c.z};
            bytes.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
        }
    return base64Encode(bytes.data(), bytes.size());
}

Triangles read(const std::string& data) { return json{{"data", data}}.get<Triangles>(); }

}  // namespace

TEST(MeshTrianglesDocument, PacksBinary32CoordinatesAs48CharactersPerTriangle) {
    const Triangles triangles{triangle(1), triangle(-2.5f), triangle(1e30f)};
    const json document = triangles;
    EXPECT_EQ(document.at("_type"), "meshtrivec");
    EXPECT_EQ(document.at("_format"), "9_IEEE754_binary32");
    const std::string data = document.at("data");
    EXPECT_EQ(data.size(), 3 * 48u);
    EXPECT_EQ(data, piecesOf(triangles));
    EXPECT_EQ(data.find('='), std::string::npos);

    // (1, 0, 0): 1.0f is 00 00 80 3F in little-endian order.
    const Triangles unit{{{float3{1, 0, 0}, float3{0, 1, 0}, float3{0, 0, 1}}}};
    EXPECT_EQ(json(unit).at("data").get<std::string>().substr(0, 16), "AACAPwAAAAAAAAAA");

    const Triangles back = json::parse(documentText(document)).get<Triangles>();
    EXPECT_EQ(back, triangles);
    // Float comparison takes -0.0f and 0.0f as equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(back[0].corners[2].y));
}

TEST(MeshTrianglesDocument, AnEmptyListIsAnEmptyString) {
    const json document = Triangles{};
    EXPECT_EQ(documentText(document), R"({"_format":"9_IEEE754_binary32","_type":"meshtrivec","data":""})");
    EXPECT_TRUE(document.get<Triangles>().empty());
}

TEST(MeshTrianglesDocument, LengthAndPaddingCases) {
    const std::string one = piecesOf({triangle(4)});
    ASSERT_EQ(one.size(), 48u);
    // A length that is not a multiple of 48 gives no triangles, without failing.
    EXPECT_TRUE(read(one.substr(0, 47)).empty());
    EXPECT_TRUE(read(one + "A").empty());
    EXPECT_TRUE(read(one + "AAAA").empty());
    // A piece that ends in padding decodes to fewer than 36 bytes and is skipped alone.
    const std::string padded = one.substr(0, 44) + "AAA=";
    // The 44 characters kept hold 33 bytes; "AAA=" adds 2 and "AA==" adds 1, so these pieces
    // decode to 35 and 34 bytes.
    EXPECT_EQ(read(one + padded), Triangles{triangle(4)});
    EXPECT_EQ(read(padded + one + one.substr(0, 44) + "AA=="), Triangles{triangle(4)});
    // A character outside the alphabet fails the reading.
    EXPECT_THROW(read(one.substr(0, 20) + "*" + one.substr(21)), std::runtime_error);
    EXPECT_THROW(read(one.substr(0, 20) + "=" + one.substr(21)), std::runtime_error);
    // "_format" is not read; "data" is required and must be a string.
    EXPECT_EQ(json({{"_format", "other"}, {"data", one}}).get<Triangles>().size(), 1u);
    EXPECT_THROW(json({{"_format", "x"}}).get<Triangles>(), json::out_of_range);
    EXPECT_THROW(json({{"data", 48}}).get<Triangles>(), json::type_error);
}
