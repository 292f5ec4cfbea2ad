/*
 * Turns a named interface colour into a QColor for the light or dark scheme. A constant is first
 * mapped to its name by position in kNames, and the name is then looked up in a table built from
 * the bundled JSON at the first lookup and kept unchanged afterwards. If that resource cannot be
 * opened the table stays empty, and every lookup ends in the magenta fallback.
 */
#include "app/shell/assets.h"

#include "engine/base/log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace {

// The order must match AssetColor, because name() and colorNamed() treat the position as the enum
// value. Too many names fail to compile, but a missing one leaves an empty entry at the end, and
// two swapped names exchange their colours without any error.
constexpr std::array<std::string_view, Assets::kColorCount> kNames = {
    "AccentColor", "mvlBackground", "mvlBodyDefault", "mvlBodySelected", "mvlContour", "mvlContourHighlight",
    "mvlContourSelected", "mvlEdge", "mvlEdgeSelected", "mvlForeground", "mvlGizmoOppositeAxis", "mvlGizmoXAxis",
    "mvlGizmoYAxis", "mvlGizmoZAxis", "mvlGrid", "mvlInfoViewBackground", "mvlInfoViewBorder", "mvlMesh", "mvlPlane",
    "mvlPrimary", "mvlProjectBrowserTutorialBackground", "mvlProjectBrowserTutorialBackgroundGradientDark",
    "mvlProjectBrowserTutorialTitle", "mvlSemanticRed", "mvlSideBarOnHoverBackground",
    "mvlSideBarPartiallySelectedBackground", "mvlSideBarSelectedBackground", "mvlSideBarSelectedText",
    "mvlSideBarText", "mvlSketch", "mvlSketchConstrution", "mvlSketchConstrutionLine", "mvlSketchText",
    "mvlSystemGrey", "mvlSystemGrey2", "mvlSystemGrey3", "mvlSystemGrey4", "mvlSystemGrey5", "mvlSystemGrey6",
    "mvlToolbarButtonForeground", "mvlToolbarHooveringButtonBackground", "mvlToolbarIconPaletteColor1",
    "mvlToolbarIconPaletteColor2", "mvlToolbarIconSelectedPaletteColor1", "mvlToolbarIconSelectedPaletteColor2",
    "mvlToolbarSelectedButtonBackground", "mvlXAxis", "mvlYAxis", "mvlZAxis",
};

struct Variants {
    QColor light, dark;
};

// "#RRGGBBAA" as the catalogue writes it.
std::optional<QColor> catalogueColor(QString const& text) {
    if (text.size() != 9 || !text.startsWith(QLatin1Char('#'))) return std::nullopt;
    bool ok = false;
    // Alpha is the last byte here, while Qt's own nine-character form puts it first, so the text
    // is taken apart by hand. "#FF8000CC" gives red 255, green 128, blue 0 and alpha 204.
    const uint value = text.mid(1).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return QColor(int(value >> 24), int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

std::map<std::string, Variants> const& catalogue() {
    static std::map<std::string, Variants> table = [] {
        std::map<std::string, Variants> loaded;
        QFile file(QStringLiteral(":/morvel/colors.json"));
        if (!file.open(QIODevice::ReadOnly)) return loaded;
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = root.begin(); it != root.end(); ++it) {
            const QJsonObject entry = it.value().toObject();
            auto light = catalogueColor(entry.value(QStringLiteral("light")).toString());
            auto dark = catalogueColor(entry.value(QStringLiteral("dark")).toString());
            // An entry needs both values; with one absent or malformed it is dropped whole and
            // later counts as missing.
            if (light && dark) loaded[it.key().toStdString()] = {*light, *dark};
        }
        return loaded;
    }();
    return table;
}

}  // namespace

namespace Assets {

std::string_view name(AssetColor color) { return kNames[std::size_t(color)]; }

std::optional<AssetColor> colorNamed(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return AssetColor(i);
    return std::nullopt;
}

// The parameter hides the function of the same name, so the call to the text overload has to be
// qualified.
QColor color(AssetColor color, ColorScheme scheme) { return Assets::color(name(color), scheme); }

QColor color(std::string_view name, ColorScheme scheme) {
    auto const& table = catalogue();
    auto found = table.find(std::string(name));
    if (found == table.end()) {
        ::zp::logLine(::zp::LogLayer::app, "Colour missing from the catalogue: " + std::string(name));
        // The line above is logged at each failed lookup, not once per name, so a gap in something
        // painted often repeats in the log.
        return QColor(255, 0, 255);
    }
    return scheme == ColorScheme::Dark ? found->second.dark : found->second.light;
}

}  // namespace Assets
