/*
 * Supplies the export dialog's choices: the text for each case, the type and quality remembered in
 * the user settings, and the conversion of quality and units into the engine's values. The choices
 * are stored as the enums' raw numbers, so renumbering a case changes what saved settings mean.
 * The text functions return keys, not localized text.
 */
#include "app/projects/exportchoices.h"

#include "app/services/usersettings.h"
#include "engine/localization.h"

#include <array>

namespace {

using Localization::textKey;

// The stored raw value when it names a case, else the fallback.
int storedCase(UserSettings const& settings, const char* key, int count, int fallback) {
    // Settings may hold a number that names no case, and the result is used as an array index
    // later. With a count of 4, a stored 3 is kept, while 4 or -1 gives the fallback.
    const int value = settings.integer(QString::fromLatin1(key), fallback);
    return value >= 0 && value < count ? value : fallback;
}

}  // namespace

const char* pickerText(ExportType type) {
    // Indexed by the enum's value, so the order here must follow the enum. A case counted but
    // given no text would yield a null pointer.
    static constexpr std::array<const char*, exportTypeCount> texts = {
        textKey("Morvel"), textKey("STL"), textKey("3MF"), textKey("Parasolid"), textKey("STEP")};
    return texts[std::size_t(type)];
}

const char* progressTitle(ExportType type) {
    static constexpr std::array<const char*, exportTypeCount> titles = {
        textKey("Exporting Morvel file..."), textKey("Exporting Stl file..."), textKey("Exporting 3MF file..."),
        textKey("Exporting Parasolid file..."), textKey("Exporting Step file...")};
    return titles[std::size_t(type)];
}

ExportType storedExportType(UserSettings const& settings) {
    return ExportType(storedCase(settings, exportsettings::preferredExportType, exportTypeCount,
                                 int(ExportType::parasolid)));
}

void storeExportType(UserSettings& settings, ExportType type) {
    settings.setValue(QString::fromLatin1(exportsettings::preferredExportType), int(type));
}

const char* qualityText(QualityOption quality) {
    static constexpr std::array<const char*, qualityOptionCount> texts = {textKey("Low"), textKey("Medium"),
                                                                          textKey("High"), textKey("Custom")};
    return texts[std::size_t(quality)];
}

QualityOption storedQuality(UserSettings const& settings) {
    return QualityOption(storedCase(settings, exportsettings::exportPreferedTollerance, qualityOptionCount,
                                    int(QualityOption::Low)));
}

void storeQuality(UserSettings& settings, QualityOption quality) {
    settings.setValue(QString::fromLatin1(exportsettings::exportPreferedTollerance), int(quality));
}

zp::ExportOptions::Tolerance toleranceAtExport(QualityOption quality, double customAngularDeviation,
                                               double customChordalTolerance) {
    // The two custom numbers count only for Custom; any other quality ignores them and takes the
    // engine's preset.
    if (quality == QualityOption::Custom) return {customAngularDeviation, customChordalTolerance};
    return zp::ExportOptions::Tolerance::forQuality(quality);
}

const char* unitsText(UnitsOption units) {
    static constexpr std::array<const char*, unitsOptionCount> texts = {
        textKey("Millimeter"), textKey("Centimeter"), textKey("Meter"), textKey("Inch"), textKey("Foot")};
    return texts[std::size_t(units)];
}

// The engine's numbers lie one above the picker's: 0, shown as Millimeter, becomes 1, and 3, shown
// as Inch, becomes 4. Reordering either enum breaks this.
zp::UnitLength unitLength(UnitsOption units) { return zp::UnitLength(int(units) + 1); }

const char* fileFormatText(FileFormatOption format) {
    return format == FileFormatOption::binary ? textKey("Binary") : textKey("ASCII");
}
