/*
 * Typed text is split into an expression and a unit, the expression is evaluated, the unit is
 * checked against the field's type, and the number is scaled to metres or radians. The way back
 * scales the model value to the display unit and passes it with the unit's code to the bridge,
 * which writes the text. The configured units are read from the shared engine at the time of the
 * call, so results depend on that global state. Formatting dereferences the engine's bridge, which
 * has to be set first; parsing does not use it.
 */
#include "engine/formatter.h"

#include "engine/asciiforms.h"
#include "engine/engine.h"
#include "engine/expression.h"

#include <regex>

namespace zp {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr const char* kDegreeSign = "\xC2\xB0";

UnitsConfiguration currentUnits() { return Engine::shared().configuration.units; }
Bridge& bridge() { return *Engine::shared().bridge; }

bool isLengthUnitText(std::string const& unit) {
    return unit == "mm" || unit == "cm" || unit == "m" || unit == "\"" || unit == "in" || unit == "'" || unit == "ft";
}

}  // namespace

double Formatter::millimetersPerUnit(UnitLength unit) {
    switch (unit) {
    case UnitLength::Millimeter: return 1.0;
    case UnitLength::Centimeter: return 10.0;
    case UnitLength::Meter: return 1000.0;
    case UnitLength::Inch: return 25.4;
    case UnitLength::Foot: return 304.8;
    }
    return 1.0;
}

// The counterpart of millimetersPerUnit: 1000 / 25.4 gives the inch's 39.37. The two tables must
// agree, or a length shown and typed back would change.
double Formatter::displayFactor(UnitLength unit) {
    switch (unit) {
    case UnitLength::Millimeter: return 1000.0;
    case UnitLength::Centimeter: return 100.0;
    case UnitLength::Meter: return 1.0;
    case UnitLength::Inch: return 39.37007874015748;
    case UnitLength::Foot: return 3.2808398950131235;
    }
    return 1000.0;
}

double Formatter::areaFactor(UnitArea unit) {
    switch (unit) {
    case UnitArea::SquareMillimeter: return 1000000.0;
    case UnitArea::SquareCentimeter: return 10000.0;
    case UnitArea::SquareMeter: return 1.0;
    case UnitArea::SquareInch: return 1550.0031;
    case UnitArea::SquareFoot: return 10.76391;
    }
    return 1.0;
}

std::optional<std::pair<std::string, std::string>> Formatter::expressionAndUnit(std::string const& typed) {
    // A full-width character is three bytes: the limit applies to what is read.
    if (typed.size() > 3 * kMaxInputLength) return std::nullopt;
    const std::string text = withAsciiForms(typed);
    if (text.size() > kMaxInputLength) return std::nullopt;
    // The expression part is lazy, so it stops at the earliest point where the rest is a unit:
    // 10mm splits into 10 and mm. A greedy one would swallow the unit, since \w admits letters for
    // sqrt and 0x numbers. The pattern is static so that it is compiled only once.
    static const std::regex pattern(R"(^([\w0-9.,+\-*/() ]+?)\s*(mm|cm|m|km|"|in|'|ft|)" + std::string(kDegreeSign) + ")?$",
                                    std::regex::ECMAScript | std::regex::icase);
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) return std::nullopt;
    std::string expression = match[1].str();
    // A comma is a decimal point here, never a thousands separator: 1,5 is read as 1.5 and 1,000
    // as 1.
    for (char& c : expression)
        if (c == ',') c = '.';
    return std::pair{std::move(expression), match[2].matched ? match[2].str() : std::string()};
}

// The number is not scaled by its unit: (1+2)*3 mm gives 9 and mm.
std::optional<std::pair<double, std::string>> Formatter::valueAndUnit(std::string const& text) {
    auto split = expressionAndUnit(text);
    if (!split) return std::nullopt;
    auto value = Expression::evaluate(split->first);
    if (!value) return std::nullopt;
    return std::pair{*value, std::move(split->second)};
}

bool Formatter::unitStringCompatibleWithFormatterId(std::string const& unit, FormatterType type) {
    if (type == FormatterType::Scale) return unit.empty();
    // A bare number fits lengths and angles; valueFromFormat then supplies the configured unit.
    if (unit.empty()) return true;
    if (isLengthUnitText(unit)) return type == FormatterType::Length;
    if (unit == kDegreeSign) return type == FormatterType::Angle;
    return false;
}

bool Formatter::validate(FormatterType type, std::string const& text) {
    auto parsed = valueAndUnit(text);
    return parsed && unitStringCompatibleWithFormatterId(parsed->second, type);
}

double Formatter::valueFromFormat(FormatterType type, std::string const& text) {
    // The same test as validate, without parsing the text twice.
    const auto parsed = valueAndUnit(text);
    // A typed 0 gives the same result, so only validate tells a refused text from a zero.
    if (!parsed || !unitStringCompatibleWithFormatterId(parsed->second, type)) return 0;
    const auto& [value, unit] = *parsed;
    switch (type) {
    case FormatterType::Scale: return value;
    case FormatterType::Angle:
        // A bare number is in the unit the field shows; the degree sign always means degrees.
        if (unit.empty() && currentUnits().degree == UnitAngle::Radian) return value;
        return value * kRadiansPerDegree;
    // Goes through millimetres: 10 in is 10 * 25.4 / 1000 = 0.254 m. The unit has passed the check
    // above, so only an empty one falls back to the configured length unit.
    case FormatterType::Length: return value * millimetersPerUnit(unitLenghtFromString(unit)) / 1000.0;
    }
    return 0;
}

UnitLength Formatter::unitLenghtFromString(std::string const& unit) {
    if (unit == "mm") return UnitLength::Millimeter;
    if (unit == "cm") return UnitLength::Centimeter;
    if (unit == "m") return UnitLength::Meter;
    if (unit == "\"" || unit == "in") return UnitLength::Inch;
    if (unit == "'" || unit == "ft") return UnitLength::Foot;
    return currentUnits().length;
}

double Formatter::convertFromInternalUnit(FormatterType type, double value) {
    switch (type) {
    case FormatterType::Length: return value * displayFactor(currentUnits().length);
    case FormatterType::Angle: return currentUnits().degree == UnitAngle::Degree ? value * kDegreesPerRadian : value;
    default: return value;
    }
}

// Goes through millimetres: 2 in to cm is 2 * 25.4 / 10 = 5.08.
double Formatter::convertLength(double value, UnitLength from, UnitLength to) {
    return value * millimetersPerUnit(from) / millimetersPerUnit(to);
}

std::string Formatter::unitName(FormatterType type) {
    switch (type) {
    case FormatterType::Length:
        switch (currentUnits().length) {
        case UnitLength::Centimeter: return "cm";
        case UnitLength::Meter: return "m";
        case UnitLength::Inch: return "in";
        case UnitLength::Foot: return "ft";
        default: return "mm";  // other codes count as millimetres everywhere
        }
    case FormatterType::Angle: return currentUnits().degree == UnitAngle::Degree ? kDegreeSign : "rad";
    case FormatterType::Scale: return "x";
    }
    return {};
}

std::string Formatter::formatValue(FormatterType type, double value) {
    switch (type) {
    case FormatterType::Scale: return bridge().formatScale(value);
    case FormatterType::Angle:
        // The value is converted before the call; the code goes along to name the unit the number
        // is already in.
        return bridge().formatAngle(convertFromInternalUnit(type, value), int32_t(currentUnits().degree));
    case FormatterType::Length:
        return bridge().formatLength(convertFromInternalUnit(type, value), int32_t(currentUnits().length));
    }
    return {};
}

std::string Formatter::formatScaleValue(double factor) { return bridge().formatScale(factor); }

std::string Formatter::formatLengthFromMeters(double meters, std::optional<UnitLength> unit) {
    // One unit drives both the factor and the code, so the number and its unit cannot disagree:
    // 0.0254 m in inches is sent as 1.
    const UnitLength u = unit.value_or(currentUnits().length);
    return bridge().formatLength(meters * displayFactor(u), int32_t(u));
}

UnitArea Formatter::unitLengthToEquivalentUnitArea(std::optional<UnitLength> unit) {
    const int32_t code = int32_t(unit.value_or(currentUnits().length));
    // The length code is reused as an area code, which holds only while UnitLength and UnitArea
    // number their units in the same order. Codes outside 1 to 5 give square metres.
    return code >= 1 && code <= 5 ? UnitArea(code) : UnitArea::SquareMeter;
}

std::string Formatter::formatAreaFromSquareMeters(double squareMeters, UnitArea unit) {
    // 0.01 square metres in square centimetres is 0.01 * 10000 = 100.
    return bridge().formatArea(squareMeters * areaFactor(unit), int32_t(unit));
}

std::string Formatter::formatAngleFromRadians(double radians, std::optional<UnitAngle> unit) {
    const UnitAngle u = unit.value_or(currentUnits().degree);
    return bridge().formatAngle(u == UnitAngle::Degree ? radians * kDegreesPerRadian : radians, int32_t(u));
}

}  // namespace zp
