// The signed-distance-field font: the atlas description loaded from
// "fontdefinition.json", and the layout of a UTF-8 text into glyph quads.
#pragma once

#include "engine/base/simd.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zp {
struct MeshTextVertex;
}

namespace Sdffont {

struct Atlas {
    std::string type;
    int64_t distanceRange = 0;
    int64_t distanceRangeMiddle = 0;
    float size = 0;
    int64_t width = 0;
    int64_t height = 0;
    std::string yOrigin;
};

struct Metrics {
    int64_t emSize = 0;
    float lineHeight = 0;
    float ascender = 0;
    float descender = 0;
    float underlineY = 0;
    float underlineThickness = 0;
};

struct Bounds {
    float left = 0, bottom = 0, right = 0, top = 0;
};

struct Glyph {
    int64_t unicode = 0;
    float advance = 0;
    std::optional<Bounds> planeBounds;  // layout units, before the division by 1000
    std::optional<Bounds> atlasBounds;  // texels, y counted up from the bottom edge
};

struct FontDefinition {
    Atlas atlas;
    Metrics metrics;
    std::vector<Glyph> glyphs;
    std::vector<nlohmann::json> kerning;  // kept, not applied
};

// Horizontal (and for 3 and 4 vertical) placement of a laid-out text.
enum class Alignment : int32_t { Center = 0, Left = 1, Right = 2, CenterOnBaseline = 3, CenterBoth = 4 };

class Font {
public:
    // Replaces the definition with the file's; on any failure prints why to
    // standard error and keeps the current one.
    void loadFontDefinition(std::string const& path);

    // Four vertices per visible glyph: top-left, top-right, bottom-left, bottom-right.
    std::shared_ptr<std::vector<zp::MeshTextVertex>> createBufferForText(std::string const& text,
                                                                         Alignment const& alignment, float pixelSize,
                                                                         simd::float4x4 const& transformation,
                                                                         simd::float4 const& color) const;

    const FontDefinition& definition() const { return definition_; }

private:
    FontDefinition definition_;
};

}  // namespace Sdffont
