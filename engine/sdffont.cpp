/*
 * Loads a glyph atlas description from JSON and lays a UTF-8 text out as textured quads. A load
 * fills a local definition through the conversions below and installs it only after all of it has
 * been read. The layout then looks glyphs up in the installed definition, places their quads along
 * a horizontal cursor and finally shifts them all by the alignment. As long as that definition
 * holds no glyphs, a text gives an empty buffer.
 */
#include "engine/sdffont.h"

#include "engine/base/log.h"
#include "engine/drawablegeometry.h"

#include <utf8.h>

#include <fstream>
#include <limits>

namespace Sdffont {

using nlohmann::json;

// Conversions follow the JSON library's own number rules; every key is required
// except the two glyph bounds, which also count as absent when null.
static void from_json(const json& j, Atlas& a) {
    j.at("type").get_to(a.type);
    j.at("distanceRange").get_to(a.distanceRange);
    j.at("distanceRangeMiddle").get_to(a.distanceRangeMiddle);
    j.at("size").get_to(a.size);
    j.at("width").get_to(a.width);
    j.at("height").get_to(a.height);
    j.at("yOrigin").get_to(a.yOrigin);
}

static void from_json(const json& j, Metrics& m) {
    j.at("emSize").get_to(m.emSize);
    j.at("lineHeight").get_to(m.lineHeight);
    j.at("ascender").get_to(m.ascender);
    j.at("descender").get_to(m.descender);
    j.at("underlineY").get_to(m.underlineY);
    j.at("underlineThickness").get_to(m.underlineThickness);
}

static void from_json(const json& j, Bounds& b) {
    j.at("left").get_to(b.left);
    j.at("bottom").get_to(b.bottom);
    j.at("right").get_to(b.right);
    j.at("top").get_to(b.top);
}

// Uses find() because at() would throw on a missing key. A bounds object that is present must
// still have all four edges, or its conversion throws and the whole load is given up.
static std::optional<Bounds> optionalBounds(const json& glyph, const char* key) {
    auto it = glyph.find(key);
    if (it == glyph.end() || it->is_null()) return std::nullopt;
    return it->get<Bounds>();
}

static void from_json(const json& j, Glyph& g) {
    j.at("unicode").get_to(g.unicode);
    j.at("advance").get_to(g.advance);
    g.planeBounds = optionalBounds(j, "planeBounds");
    g.atlasBounds = optionalBounds(j, "atlasBounds");
}

void Font::loadFontDefinition(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ::zp::logLine(::zp::LogLayer::engine, "Error: Could not open file: " + path);
        return;
    }
    try {
        const json j = json::parse(in);
        // Filled as a local, so that an exception part-way leaves definition_ as it was.
        FontDefinition d;
        j.at("atlas").get_to(d.atlas);
        j.at("metrics").get_to(d.metrics);
        const json& glyphs = j.at("glyphs");
        const json& kerning = j.at("kerning");
        // The library would also iterate over an object's values or a lone scalar, so the array
        // type is checked by hand before the loops.
        if (!glyphs.is_array()) throw json::type_error::create(302, "\"glyphs\" is not an array", &glyphs);
        if (!kerning.is_array()) throw json::type_error::create(302, "\"kerning\" is not an array", &kerning);
        for (const auto& g : glyphs) d.glyphs.push_back(g.get<Glyph>());
        for (const auto& k : kerning) d.kerning.push_back(k);
        definition_ = std::move(d);
    } catch (const json::exception& e) {
        ::zp::logLine(::zp::LogLayer::engine, std::string("Error: JSON parse error: ") + e.what());
    } catch (...) {
    }
}

std::shared_ptr<std::vector<zp::MeshTextVertex>> Font::createBufferForText(std::string const& text,
                                                                           Alignment const& alignment, float pixelSize,
                                                                           simd::float4x4 const& transformation,
                                                                           simd::float4 const& color) const {
    auto result = std::make_shared<std::vector<zp::MeshTextVertex>>();
    if (definition_.glyphs.empty()) return result;

    // Only the longest valid UTF-8 prefix counts; each UTF-16 unit is looked up on its own.
    const auto validEnd = utf8::find_invalid(text.begin(), text.end());
    std::u16string units;
    // The unchecked conversion does no validation, so it may only be given the range that
    // find_invalid has passed. A code point above U+FFFF becomes two surrogate units and can
    // therefore give two fallback glyphs.
    utf8::unchecked::utf8to16(text.begin(), validEnd, std::back_inserter(units));

    // A linear search: when a code occurs twice in the definition, the first glyph wins.
    auto find = [this](int64_t code) -> const Glyph* {
        for (const auto& g : definition_.glyphs)
            if (g.unicode == code) return &g;
        return nullptr;
    };
    const float W = float(definition_.atlas.width);
    const float H = float(definition_.atlas.height);
    float cursor = 0;
    for (char16_t unit : units) {
        const Glyph* glyph = find(int64_t(unit));
        if (!glyph) glyph = find(164);
        // Neither the glyph nor the fallback exists: skip the unit without advancing.
        if (!glyph) continue;
        // A glyph without both bounds draws nothing but still moves the cursor on below.
        if (glyph->planeBounds && glyph->atlasBounds) {
            const Bounds& pb = *glyph->planeBounds;
            const Bounds& ab = *glyph->atlasBounds;
            // Cursor and plane bounds are in thousandths of the output unit: a cursor of 500 and a
            // left of 50 give x = 0.55.
            const float xL = (cursor + pb.left) / 1000, xR = (cursor + pb.right) / 1000;
            const float yT = pb.top / 1000, yB = pb.bottom / 1000;
            const float uL = ab.left / W, uR = ab.right / W;
            // Atlas y counts up from the bottom while v counts down from the top, hence the flip:
            // with H = 512, a top of 384 gives v = 0.25.
            const float vT = (H - ab.top) / H, vB = (H - ab.bottom) / H;
            for (auto [pos, uv] : {std::pair{simd::float2{xL, yT}, simd::float2{uL, vT}},
                                   std::pair{simd::float2{xR, yT}, simd::float2{uR, vT}},
                                   std::pair{simd::float2{xL, yB}, simd::float2{uL, vB}},
                                   std::pair{simd::float2{xR, yB}, simd::float2{uR, vB}}}) {
                zp::MeshTextVertex v{};
                v.position = pos;
                v.textureCoordinate = uv;
                v.pixelSize = pixelSize;
                v.transformation = transformation;
                v.color = color;
                result->push_back(v);
            }
        }
        cursor += glyph->advance;
    }
    // Without vertices the extents below would keep their extreme starting values.
    if (result->empty()) return result;

    // The ranges start inverted, so the first vertex sets all four limits.
    float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
    for (const auto& v : *result) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    // The width is that of the quads, not of the cursor, so trailing glyphs without bounds do not
    // count.
    const double w = double(maxX) - double(minX);
    double dx = 0, dy = 0;
    switch (alignment) {
    case Alignment::Center: dx = -w / 2; break;
    case Alignment::Right: dx = -w; break;
    case Alignment::CenterOnBaseline:
        // The vertical shift comes from the font's metrics and not from the quads, so different
        // texts in one font keep a common baseline.
        dx = -w / 2;
        dy = -(double(definition_.metrics.ascender) + double(definition_.metrics.descender)) / 1000;
        break;
    case Alignment::CenterBoth:
        dx = -w / 2;
        // Centres the quads' real vertical extent: from -0.2 to 0.8 the shift is -0.3, giving -0.5
        // to 0.5.
        dy = -(double(minY) + double(maxY)) / 2;
        break;
    default: break;
    }
    for (auto& v : *result) {
        v.position.x = float(double(v.position.x) + dx);
        v.position.y = float(double(v.position.y) + dy);
    }
    return result;
}

}  // namespace Sdffont
