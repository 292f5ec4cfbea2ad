// The named colours of the interface, each with a light and a dark value, read
// once from the bundled colors.json. Views and the engine settings name colours
// by constant, never by a bare string.
#pragma once

#include "app/shell/colorscheme.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

enum class AssetColor {
    AccentColor, mvlBackground, mvlBodyDefault, mvlBodySelected, mvlContour, mvlContourHighlight,
    mvlContourSelected, mvlEdge, mvlEdgeSelected, mvlForeground, mvlGizmoOppositeAxis, mvlGizmoXAxis,
    mvlGizmoYAxis, mvlGizmoZAxis, mvlGrid, mvlInfoViewBackground, mvlInfoViewBorder, mvlMesh, mvlPlane,
    mvlPrimary, mvlProjectBrowserTutorialBackground, mvlProjectBrowserTutorialBackgroundGradientDark,
    mvlProjectBrowserTutorialTitle, mvlSemanticRed, mvlSideBarOnHoverBackground,
    mvlSideBarPartiallySelectedBackground, mvlSideBarSelectedBackground, mvlSideBarSelectedText, mvlSideBarText,
    mvlSketch, mvlSketchConstrution, mvlSketchConstrutionLine, mvlSketchText, mvlSystemGrey, mvlSystemGrey2,
    mvlSystemGrey3, mvlSystemGrey4, mvlSystemGrey5, mvlSystemGrey6, mvlToolbarButtonForeground,
    mvlToolbarHooveringButtonBackground, mvlToolbarIconPaletteColor1, mvlToolbarIconPaletteColor2,
    mvlToolbarIconSelectedPaletteColor1, mvlToolbarIconSelectedPaletteColor2, mvlToolbarSelectedButtonBackground,
    mvlXAxis, mvlYAxis, mvlZAxis,
};

namespace Assets {

inline constexpr std::size_t kColorCount = std::size_t(AssetColor::mvlZAxis) + 1;

// The catalogue name of a colour, spelled as the catalogue spells it.
std::string_view name(AssetColor color);
// The constant of a catalogue name; none for a name the catalogue lacks.
std::optional<AssetColor> colorNamed(std::string_view name);
// The colour's value under a scheme; opaque magenta (and one printed line) when
// the catalogue lacks it, so a gap shows instead of passing for black.
QColor color(AssetColor color, ColorScheme scheme);
// The same by catalogue name, for lookups handed in as text.
QColor color(std::string_view name, ColorScheme scheme);

}  // namespace Assets
