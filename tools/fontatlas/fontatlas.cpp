// Build-time generator of the text atlas: renders every glyph the program shows
// as a signed distance field with FreeType, packs them into one greyscale PNG and
// writes the atlas description "fontdefinition.json" beside it.
//
// Usage: morvel_fontatlas <font.ttf> <atlas.png> <fontdefinition.json>
#include "pngwriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kEmPixels = 48;     // rendering size of one em in the atlas
constexpr int kSpread = 4;        // distance field reach in texels
constexpr int kAtlasWidth = 1024;
constexpr int kPadding = 1;       // empty texels between glyphs
constexpr double kUnitsPerEm = 1000.0;  // layout divides plane bounds by 1000

struct RenderedGlyph {
    uint32_t codePoint = 0;
    double advance = 0;  // in 1/1000 em
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<uint8_t> pixels;
    int atlasX = 0, atlasY = 0;  // top-left corner in the atlas, rows counted downwards
};

std::vector<uint32_t> codePoints() {
    std::vector<uint32_t> points;
    for (uint32_t c = 32; c <= 126; ++c) points.push_back(c);     // printable ASCII
    for (uint32_t c = 160; c <= 383; ++c) points.push_back(c);    // Latin-1 and Latin Extended-A
    for (uint32_t c : {0x2212u, 0x2013u, 0x2014u, 0x2026u, 0x2032u, 0x2033u, 0x2300u, 0x2220u, 0x03C0u})
        points.push_back(c);  // minus, dashes, ellipsis, primes, diameter, angle, pi
    return points;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <font.ttf> <atlas.png> <fontdefinition.json>\n", argv[0]);
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) return 1;
    FT_Int spread = kSpread;
    FT_Property_Set(library, "sdf", "spread", &spread);
    FT_Face face = nullptr;
    if (FT_New_Face(library, argv[1], 0, &face) || FT_Set_Pixel_Sizes(face, 0, kEmPixels)) {
        std::fprintf(stderr, "cannot load font %s\n", argv[1]);
        return 1;
    }
    const double perPixel = kUnitsPerEm / kEmPixels;

    std::vector<RenderedGlyph> glyphs;
    for (uint32_t c : codePoints()) {
        if (FT_Get_Char_Index(face, c) == 0) continue;
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING)) continue;
        RenderedGlyph g;
        g.codePoint = c;
        g.advance = face->glyph->advance.x / 64.0 * perPixel;
        if (face->glyph->outline.n_contours > 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) == 0) {
            const FT_Bitmap& b = face->glyph->bitmap;
            g.width = int(b.width);
            g.height = int(b.rows);
            g.left = face->glyph->bitmap_left;
            g.top = face->glyph->bitmap_top;
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) g.pixels.push_back(b.buffer[y * b.pitch + x]);
        }
        glyphs.push_back(std::move(g));
    }

    // Shelf packing, tallest first so shelves waste little.
    std::vector<RenderedGlyph*> order;
    for (auto& g : glyphs)
        if (g.width > 0) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->height > b->height; });
    int x = kPadding, y = kPadding, shelf = 0;
    for (auto* g : order) {
        if (x + g->width + kPadding > kAtlasWidth) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        g->atlasX = x;
        g->atlasY = y;
        x += g->width + kPadding;
        shelf = std::max(shelf, g->height);
    }
    // Rows rounded up to a multiple of four keep every texture row aligned.
    const int height = (y + shelf + kPadding + 3) / 4 * 4;

    std::vector<uint8_t> atlas(size_t(kAtlasWidth) * height, 0);
    for (auto* g : order)
        for (int r = 0; r < g->height; ++r)
            std::copy_n(g->pixels.begin() + ptrdiff_t(r) * g->width, g->width,
                        atlas.begin() + ptrdiff_t(g->atlasY + r) * kAtlasWidth + g->atlasX);
    if (!fontatlas::writeGreyPng(argv[2], kAtlasWidth, height, atlas)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }

    using nlohmann::json;
    json glyphList = json::array();
    for (const auto& g : glyphs) {
        json entry = {{"unicode", g.codePoint}, {"advance", g.advance}};
        if (g.width > 0) {
            entry["planeBounds"] = {{"left", g.left * perPixel},
                                    {"bottom", (g.top - g.height) * perPixel},
                                    {"right", (g.left + g.width) * perPixel},
                                    {"top", g.top * perPixel}};
            // Atlas rows are counted upwards from the bottom edge.
            entry["atlasBounds"] = {{"left", g.atlasX},
                                    {"bottom", height - (g.atlasY + g.height)},
                                    {"right", g.atlasX + g.width},
                                    {"top", height - g.atlasY}};
        }
        glyphList.push_back(std::move(entry));
    }
    const double unitsPerFontUnit = kUnitsPerEm / face->units_per_EM;
    json definition = {
        {"atlas",
         {{"type", "sdf"},
          {"distanceRange", 2 * kSpread},
          {"distanceRangeMiddle", 0},
          {"size", kEmPixels},
          {"width", kAtlasWidth},
          {"height", height},
          {"yOrigin", "bottom"}}},
        {"metrics",
         {{"emSize", int(kUnitsPerEm)},
          {"lineHeight", face->height * unitsPerFontUnit},
          {"ascender", face->ascender * unitsPerFontUnit},
          {"descender", face->descender * unitsPerFontUnit},
          {"underlineY", face->underline_position * unitsPerFontUnit},
          {"underlineThickness", face->underline_thickness * unitsPerFontUnit}}},
        {"glyphs", glyphList},
        {"kerning", json::array()},
    };
    std::ofstream out(argv[3], std::ios::binary);
    out << definition.dump() << '\n';
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out.good() ? 0 : 1;
}
