// The view's own fallback values for the theme colours it uses.
#include "app/view3d/themecolors.h"

#include <array>
#include <string_view>

namespace view3d {

namespace {

// The name is only a view, so it must refer to text that outlives the table, as string literals
// do.
struct NamedColor {
    std::string_view name;
    simd::float4 light;
    simd::float4 dark;
};

// The array size follows from the rows. Names should be unique, since the lookup stops at the
// first match.
constexpr std::array kColors{
    NamedColor{"mvlBackground", {0.93f, 0.93f, 0.94f, 1}, {0.13f, 0.13f, 0.14f, 1}},
    NamedColor{"mvlXAxis", {0.86f, 0.20f, 0.18f, 1}, {0.95f, 0.33f, 0.30f, 1}},
    NamedColor{"mvlYAxis", {0.20f, 0.66f, 0.25f, 1}, {0.35f, 0.80f, 0.40f, 1}},
    NamedColor{"mvlZAxis", {0.18f, 0.40f, 0.90f, 1}, {0.35f, 0.55f, 1.00f, 1}},
    NamedColor{"mvlGizmoXAxis", {0.86f, 0.20f, 0.18f, 1}, {0.95f, 0.33f, 0.30f, 1}},
    NamedColor{"mvlGizmoYAxis", {0.20f, 0.66f, 0.25f, 1}, {0.35f, 0.80f, 0.40f, 1}},
    NamedColor{"mvlGizmoZAxis", {0.18f, 0.40f, 0.90f, 1}, {0.35f, 0.55f, 1.00f, 1}},
    NamedColor{"mvlGizmoOppositeAxis", {0.62f, 0.62f, 0.64f, 1}, {0.45f, 0.45f, 0.47f, 1}},
};

}  // namespace

simd::float4 builtInThemeColor(std::string const& name, std::optional<ColorScheme> scheme) {
    for (auto const& c : kColors)
        if (c.name == name) return scheme == ColorScheme::Dark ? c.dark : c.light;
    return {0, 0, 0, 1};
}

}  // namespace view3d
