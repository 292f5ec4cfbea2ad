/*
 * Exercises loading a font definition from JSON and laying out UTF-8 text as textured quads. Tests
 * on the small atlas get their font from fixtureFont, which writes the JSON to a temporary file
 * and loads it; layout then turns text into a vertex list whose numbers can be worked out from the
 * fixture. Glyph bounds and advances are divided by 1000 on the way, so an advance of 1000 moves
 * the pen by 1.0. The last test loads the resource definition instead and checks that dimension
 * texts find glyphs of their own.
 */
#include "engine/sdffont.h"

#include "engine/drawablegeometry.h"
#include "tests/support/debuglog.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace Sdffont;

namespace {

// A small atlas: glyphs 'A' (65), 'B' (66), the fallback 164 and a space
// without bounds; 'A' is listed twice, the first one wins.
const char* kFixture = R"({
  "atlas": {"type": "msdf", "distanceRange": 4, "distanceRangeMiddle": 0, "size": 32.5,
            "width": 200, "height": 100, "yOrigin": "bottom"},
  "metrics": {"emSize": 1, "lineHeight": 1200, "ascender": 900, "descender": -200,
              "underlineY": -100, "underlineThickness": 50},
  "glyphs": [
    {"unicode": 65, "advance": 1000,
     "planeBounds": {"left": 50, "bottom": -100, "right": 600, "top": 700},
     "atlasBounds": {"left": 10, "bottom": 20, "right": 40, "top": 80}},
    {"unicode": 65, "advance": 5, "planeBounds": null, "atlasBounds": null},
    {"unicode": 66, "advance": 500,
     "planeBounds": {"left": 0, "bottom": 0, "right": 200, "top": 500},
     "atlasBounds": {"left": 50, "bottom": 0, "right": 60, "top": 50}},
    {"unicode": 164, "advance": 300,
     "planeBounds": {"left": 0, "bottom": 0, "right": 100, "top": 100},
     "atlasBounds": {"left": 0, "bottom": 0, "right": 5, "top": 5}},
    {"unicode": 32, "advance": 250}
  ],
  "kerning": []
})";

// Tests run as parallel processes: each file lives in a folder of its own.
class TempFile {
public:
    // path_ is built from folder_, so folder_ must stay declared before it. The stream is a
    // temporary, closed at the end of its statement, so the file is complete when the constructor
    // returns.
    explicit TempFile(const std::string& content) : path_((folder_.path / "font.json").string()) {
        std::ofstream(path_) << content;
    }
    const std::string& path() const { return path_; }

private:
    zp::test::TempFolder folder_;
    std::string path_;
};

// The file object ends with this function, so the returned font has to carry the parsed definition
// itself.
Font fixtureFont() {
    Font font;
    TempFile file(kFixture);
    font.loadFontDefinition(file.path());
    return font;
}

// Dereferences the returned buffer, so the engine has to give one even for text that draws
// nothing: empty, but not null.
std::vector<zp::MeshTextVertex> layout(const Font& font, const std::string& text, int32_t alignment = 1) {
    return *font.createBufferForText(text, Alignment(alignment), 12.0f, simd::float4x4::identity(), {1, 0, 0, 1});
}

}  // namespace

TEST(SdfFont, LoadsTheDescription) {
    Font font = fixtureFont();
    const auto& d = font.definition();
    EXPECT_EQ(d.atlas.width, 200);
    EXPECT_FLOAT_EQ(d.atlas.size, 32.5f);
    EXPECT_FLOAT_EQ(d.metrics.ascender, 900);
    // The second 'A' stays in the list, so the first-wins rule acts when a glyph is looked up, not
    // when the file is read. Null bounds and left-out bounds both read as absent.
    ASSERT_EQ(d.glyphs.size(), 5u);
    EXPECT_FALSE(d.glyphs[1].planeBounds);
    EXPECT_FALSE(d.glyphs[4].atlasBounds);
}

TEST(SdfFont, QuadOrderAndTextureCoordinatesWithVFlipped) {
    Font font = fixtureFont();
    auto v = layout(font, "A");
    // Four vertices also show which 'A' was taken: the second entry has no bounds and would draw
    // nothing.
    ASSERT_EQ(v.size(), 4u);
    // top-left, top-right, bottom-left, bottom-right
    EXPECT_EQ(v[0].position, simd::float2(0.05f, 0.7f));
    EXPECT_EQ(v[1].position, simd::float2(0.6f, 0.7f));
    EXPECT_EQ(v[2].position, simd::float2(0.05f, -0.1f));
    EXPECT_EQ(v[3].position, simd::float2(0.6f, -0.1f));
    // Atlas bounds count from the bottom but v counts from the top: top 80 gives (100 - 80) / 100
    // = 0.2, bottom 20 gives 0.8.
    EXPECT_EQ(v[0].textureCoordinate, simd::float2(10.0f / 200, (100.0f - 80) / 100));
    EXPECT_EQ(v[3].textureCoordinate, simd::float2(40.0f / 200, (100.0f - 20) / 100));
    EXPECT_EQ(v[0].pixelSize, 12.0f);
    EXPECT_EQ(v[0].color, simd::float4(1, 0, 0, 1));
}

TEST(SdfFont, FallbackInvalidUtf8AndSpaces) {
    Font font = fixtureFont();
    // Each drawn unit adds four vertices. One literal is written in two pieces because A and B are
    // hex digits and would otherwise be read as part of the escape before them.
    struct Case {
        std::string text;
        size_t vertices;
    } cases[] = {
        {"", 0},
        {"   ", 0},                 // spaces advance but draw nothing
        {"AB\xff" "AB", 8},          // everything from the invalid byte on is dropped
        {"A\xc3\xa9", 8},            // é is missing: drawn as the fallback
        {"\xf0\x9f\x98\x80", 8},     // an emoji is two UTF-16 units, two fallbacks
        {"AB\xe2\x82", 8},           // a truncated sequence at the end
    };
    for (const auto& c : cases) EXPECT_EQ(layout(font, c.text).size(), c.vertices) << c.text;

    // The fallback quad is placed after the advance of "A".
    auto v = layout(font, "A\xc3\xa9");
    EXPECT_FLOAT_EQ(v[4].position.x, 1.0f);
    EXPECT_FLOAT_EQ(v[5].position.x, 1.1f);
}

TEST(SdfFont, AlignmentCodes) {
    Font font = fixtureFont();
    // "AB": x spans 0.05 .. 1.2 (B's right edge: (1000 + 200) / 1000).
    struct Case {
        int32_t code;
        float minX, maxX;
    } cases[] = {{1, 0.05f, 1.2f}, {2, -1.1f, 0.05f}, {0, -0.525f, 0.625f}, {7, 0.05f, 1.2f}};
    // The shift comes from the drawn width, 1.2 - 0.05 = 1.15, not from the advances, which add up
    // to 1.5. Code 2 moves x by -1.15 and code 0 by half of that, -0.575; code 7 lays out like
    // code 1.
    for (const auto& c : cases) {
        auto v = layout(font, "AB", c.code);
        float minX = 1e9f, maxX = -1e9f;
        for (auto& x : v) {
            minX = std::min(minX, x.position.x);
            maxX = std::max(maxX, x.position.x);
        }
        EXPECT_NEAR(minX, c.minX, 1e-6) << c.code;
        EXPECT_NEAR(maxX, c.maxX, 1e-6) << c.code;
    }
    // Code 3 moves y by the whole (ascender + descender) / 1000, code 4 centres on the quads.
    EXPECT_NEAR(layout(font, "A", 3)[0].position.y, 0.7f - 0.7f, 1e-6);
    // The quad spans -0.1 to 0.7, so its middle, 0.3, is taken off: the top lands at 0.4 and the
    // bottom at -0.4.
    auto centred = layout(font, "A", 4);
    EXPECT_NEAR(centred[0].position.y, 0.4f, 1e-6);
    EXPECT_NEAR(centred[2].position.y, -0.4f, 1e-6);
}

TEST(SdfFont, FailedLoadsKeepThePreviousDefinition) {
    Font font = fixtureFont();
    std::string withoutKerning = kFixture;
    withoutKerning.replace(withoutKerning.find("\"kerning\""), 9, "\"kernel\"");
    TempFile broken(withoutKerning);
    TempFile notJson("{ this is not json");
    TempFile wrongType(std::string(kFixture).replace(std::string(kFixture).find("\"size\": 32.5"), 12, "\"size\": \"x\""));

    // Capturing has to begin before the loads, and the text is read after the last one, so it
    // holds the messages of all four.
    zp::test::CapturedDiagnostics diagnostics("engine");
    font.loadFontDefinition(broken.path());
    font.loadFontDefinition(notJson.path());
    font.loadFontDefinition(wrongType.path());
    font.loadFontDefinition("/nonexistent/fontdefinition.json");
    const std::string err = diagnostics.text();

    EXPECT_NE(err.find("Error: JSON parse error: "), std::string::npos);
    EXPECT_NE(err.find("kerning"), std::string::npos);
    EXPECT_NE(err.find("Error: Could not open file: /nonexistent/fontdefinition.json\n"), std::string::npos);
    EXPECT_EQ(font.definition().glyphs.size(), 5u);
    EXPECT_EQ(layout(font, "A").size(), 4u);
}

// Without glyphs there is no fallback to draw either, so even ordinary text gives no vertices.
TEST(SdfFont, EmptyFontLaysOutNothing) {
    Font font;
    EXPECT_TRUE(layout(font, "12.50 mm").empty());
}

TEST(SdfFont, GeneratedAtlasHasRealGlyphsForDimensionTexts) {
    Font font;
    font.loadFontDefinition(MORVEL_RESOURCE_DIR "/fontdefinition.json");
    const auto& glyphs = font.definition().glyphs;
    ASSERT_FALSE(glyphs.empty());
    // The first entry for a unit decides, as in layout. Looking units up here matters because a
    // missing one could be drawn as the fallback and still give the right vertex count below.
    auto hasGlyph = [&](char16_t unit) {
        for (const auto& g : glyphs)
            if (g.unicode == unit) return unit == u' ' || (g.planeBounds && g.atlasBounds);
        return false;
    };
    // Every unit the formatter writes, in either decimal form, whatever the interface language.
    for (std::u16string text : {u"12.50 mm", u"90\u00b0", u"\u00b13 \u00d7 2\u00b2 \u00b5m\u00b3",
                                u"Senza titolo \u00e8", u"-0123456789,5 cm m in ft \" ' rad 1.5x"}) {
        for (char16_t unit : text) EXPECT_TRUE(hasGlyph(unit)) << int(unit);
    }
    EXPECT_EQ(layout(font, "12.50 mm").size(), 7u * 4);  // seven visible characters
    EXPECT_EQ(layout(font, "90\xc2\xb0").size(), 3u * 4);
}
