// The choices of the export dialog: the formats in picker order, the tessellation
// quality with its presets, the STL length unit and the text or binary encoding.
// Two of them outlive the dialog as stored settings: the format and the quality
// (one quality for the STL and 3MF forms). A stored number that names no case
// reads as the default.
#pragma once

#include "engine/parasolid/exportoptions.h"
#include "engine/units.h"

#include <QString>

class UserSettings;

namespace exportsettings {
inline constexpr char preferredExportType[] = "preferredExportType";
inline constexpr char exportPreferedTollerance[] = "exportPreferedTollerance";
}  // namespace exportsettings

enum class ExportType { morvel = 0, stl = 1, threemf = 2, parasolid = 3, step = 4 };
inline constexpr int exportTypeCount = 5;

// The picker's text and the overlay's title of a format (English keys).
const char* pickerText(ExportType type);
const char* progressTitle(ExportType type);

ExportType storedExportType(UserSettings const& settings);
void storeExportType(UserSettings& settings, ExportType type);

using QualityOption = zp::QualityOption;
inline constexpr int qualityOptionCount = 4;
const char* qualityText(QualityOption quality);
QualityOption storedQuality(UserSettings const& settings);
void storeQuality(UserSettings& settings, QualityOption quality);

// The preset pair of a quality; for custom, the typed pair unchanged.
zp::ExportOptions::Tolerance toleranceAtExport(QualityOption quality, double customAngularDeviation,
                                               double customChordalTolerance);

enum class UnitsOption { millimeter = 0, centimeter = 1, meter = 2, inch = 3, foot = 4 };
inline constexpr int unitsOptionCount = 5;
const char* unitsText(UnitsOption units);
// The engine's unit code: the raw value plus one.
zp::UnitLength unitLength(UnitsOption units);

enum class FileFormatOption { ascii = 0, binary = 1 };
const char* fileFormatText(FileFormatOption format);
