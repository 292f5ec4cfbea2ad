// Translation between model values (metres, radians) and the units the user reads
// and types: parsing typed texts with an optional unit, converting between units,
// and formatting through the bridge, which turns the number into localised text.
#pragma once

#include "engine/units.h"

#include <optional>
#include <string>
#include <utility>

namespace zp {

class Formatter {
public:
    // Longer texts are refused before the unit pattern runs: the standard regex
    // recurses once per character and a pasted page would exhaust the stack.
    static constexpr std::size_t kMaxInputLength = 256;

    // {expression, unit}: the typed text split at its unit suffix, commas made points,
    // full-width forms read as ASCII.
    static std::optional<std::pair<std::string, std::string>> expressionAndUnit(std::string const& text);
    static std::optional<std::pair<double, std::string>> valueAndUnit(std::string const& text);
    static bool unitStringCompatibleWithFormatterId(std::string const& unit, FormatterType type);
    static bool validate(FormatterType type, std::string const& text);
    // The model value of a typed text; 0 when the text is not valid.
    static double valueFromFormat(FormatterType type, std::string const& text);
    // A bare number (no unit) is in the configured length unit.
    static UnitLength unitLenghtFromString(std::string const& unit);

    static double convertFromInternalUnit(FormatterType type, double value);
    static double convertLength(double value, UnitLength from, UnitLength to);
    static std::string unitName(FormatterType type);

    static std::string formatValue(FormatterType type, double value);
    static std::string formatScaleValue(double factor);
    static std::string formatLengthFromMeters(double meters, std::optional<UnitLength> unit = std::nullopt);
    static UnitArea unitLengthToEquivalentUnitArea(std::optional<UnitLength> unit = std::nullopt);
    static std::string formatAreaFromSquareMeters(double squareMeters, UnitArea unit);
    static std::string formatAngleFromRadians(double radians, std::optional<UnitAngle> unit = std::nullopt);

    // Millimetres in one unit; codes outside 1-5 count as millimetres.
    static double millimetersPerUnit(UnitLength unit);
    // Display units per metre, and display area units per square metre.
    static double displayFactor(UnitLength unit);
    static double areaFactor(UnitArea unit);
};

}  // namespace zp
