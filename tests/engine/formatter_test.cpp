/*
 * Checks how Formatter reads typed lengths, angles and scales into metres, radians and factors,
 * and how it sends values back out for display. Reading goes from splitting off the unit, through
 * the expression, to the model value, with the configured unit used for a bare number. Display
 * texts come from the engine's bridge, so a recording bridge stands in and the tests compare the
 * value and unit code it was handed. The parsing tables are fixture methods so that they can run
 * again under a comma-decimal locale.
 */
#include "engine/formatter.h"

#include "tests/support/commadecimallocale.h"
#include "tests/support/enginefixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace zp;

namespace {

// The degree sign as its two UTF-8 bytes.
const std::string kDegree = "\xC2\xB0";
constexpr double kPi = 3.141592653589793;

// One request as the bridge received it, with the value already converted to the display unit.
struct FormatCall {
    std::string operation;
    double value;
    int32_t unit;
};

// Answers every format request with a fixed text and remembers what it was asked.
class FormattingBridge : public test::RecordingBridge {
public:
    // Grows with each request until expectCall empties it.
    std::vector<FormatCall> formats;
    std::string formatLength(double value, int32_t unit) override { return record("length", value, unit); }
    std::string formatArea(double value, int32_t unit) override { return record("area", value, unit); }
    std::string formatAngle(double value, int32_t unit) override { return record("angle", value, unit); }
    // A scale has no unit, so 0 is recorded in its place.
    std::string formatScale(double factor) override { return record("scale", factor, 0); }

private:
    std::string record(std::string operation, double value, int32_t unit) {
        formats.push_back({operation, value, unit});
        // The answer names the operation, which lets a test see that Formatter passes the bridge's
        // text on unchanged.
        return "formatted " + operation;
    }
};

class FormatterTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Set after the base set-up, so this bridge is the one in use whatever the base installed.
        engine().bridge = formatting;
    }
    void setUnits(UnitLength length, UnitAngle angle = UnitAngle::Degree) {
        // Writes the field directly instead of calling setConfiguration, so nothing but the units
        // changes.
        engine().configuration.units = {length, angle};
    }
    // Expects exactly one request since the last check, then empties the list for the next. A
    // failed ASSERT leaves this helper but not the test, and the list then stays as it was.
    void expectCall(const char* operation, double value, int32_t unit) {
        ASSERT_EQ(formatting->formats.size(), 1u);
        EXPECT_EQ(formatting->formats[0].operation, operation);
        EXPECT_NEAR(formatting->formats[0].value, value, 1e-9);
        EXPECT_EQ(formatting->formats[0].unit, unit);
        formatting->formats.clear();
    }

    void expectParsingTable() {
        // A bare number is read in centimetres, so "12" is 0.12 m, while a unit in the text
        // overrides that: "12mm" is 0.012 m.
        setUnits(UnitLength::Centimeter);
        const struct {
            FormatterType type;
            std::string text;
            double value;
        } valid[] = {
            {FormatterType::Length, "12", 0.12},
            {FormatterType::Length, "12mm", 0.012},
            {FormatterType::Length, "1,5 cm", 0.015},
            {FormatterType::Length, "1.5cm", 0.015},
            {FormatterType::Length, "2 in", 0.0508},
            {FormatterType::Length, "2\"", 0.0508},
            {FormatterType::Length, "3'", 0.9144},
            {FormatterType::Length, "3 ft", 0.9144},
            {FormatterType::Length, "2m", 2.0},
            {FormatterType::Length, "(1+2)*3 mm", 0.009},
            {FormatterType::Length, "sqrt(16)mm", 0.004},
            {FormatterType::Length, "-5mm", -0.005},
            {FormatterType::Angle, "90" + kDegree, kPi / 2},
            {FormatterType::Angle, "90", kPi / 2},
            {FormatterType::Angle, "1,5", 1.5 * kPi / 180},
            {FormatterType::Scale, "2", 2.0},
            {FormatterType::Scale, "0.5", 0.5},
        };
        for (const auto& c : valid) {
            EXPECT_TRUE(Formatter::validate(c.type, c.text)) << c.text;
            EXPECT_NEAR(Formatter::valueFromFormat(c.type, c.text), c.value, 1e-12) << c.text;
        }
        // Unit names are case-sensitive, must fit the field type and must end the text. "5mm "
        // fails because the blank makes "5mm" the expression, which is no number.
        const struct {
            FormatterType type;
            std::string text;
        } invalid[] = {
            {FormatterType::Length, "5 km"}, {FormatterType::Length, "5 MM"},  {FormatterType::Length, "5 Ft"},
            {FormatterType::Length, "5mm "}, {FormatterType::Length, "mm"},    {FormatterType::Length, ""},
            {FormatterType::Length, "1/0"},  {FormatterType::Length, "5 rad"}, {FormatterType::Length, "90" + kDegree},
            {FormatterType::Angle, "2 mm"},  {FormatterType::Scale, "2 mm"},   {FormatterType::Scale, "2x"},
            {FormatterType::Scale, "2" + kDegree},
        };
        for (const auto& c : invalid) {
            EXPECT_FALSE(Formatter::validate(c.type, c.text)) << c.text;
            // A refused text reads as 0, the same as a typed zero, so validate is what tells them
            // apart.
            EXPECT_EQ(Formatter::valueFromFormat(c.type, c.text), 0.0) << c.text;
        }
        // An unknown field type takes a bare number but has no model value.
        EXPECT_TRUE(Formatter::validate(FormatterType(7), "2"));
        EXPECT_EQ(Formatter::valueFromFormat(FormatterType(7), "2"), 0.0);
    }

    // As a Japanese keyboard types numbers (full-width, or ASCII with the input method
    // off) and as a German one does (comma decimals): each is the value its ASCII form is.
    void expectKeyboardFormsTable() {
        setUnits(UnitLength::Millimeter);
        // Some literals are split in two because a hex escape takes in every hex digit after it:
        // the "5" or the "c" of "cm" would otherwise become part of the escape.
        const struct {
            FormatterType type;
            std::string text;
            std::optional<double> value;  // none: refused
        } rows[] = {
            {FormatterType::Length, "１０", 0.010},
            {FormatterType::Length, "10", 0.010},
            {FormatterType::Length, "１２．５", 0.0125},
            {FormatterType::Length, "１２，５", 0.0125},
            {FormatterType::Length, "１２。５", 0.0125},
            {FormatterType::Length, "12,5", 0.0125},
            {FormatterType::Length, "－５", -0.005},
            {FormatterType::Length, "\xE2\x88\x92" "5", -0.005},  // the minus sign
            {FormatterType::Length, "＋５", 0.005},
            {FormatterType::Length, "（１＋２）＊３", 0.009},
            {FormatterType::Length, "１０／４", 0.0025},
            {FormatterType::Length, "２ｃｍ", 0.02},
            {FormatterType::Length, "２　ｃｍ", 0.02},  // the ideographic space
            {FormatterType::Length, "2\xC2\xA0" "cm", 0.02},  // a space that does not break
            {FormatterType::Length, "１，５ cm", 0.015},
            {FormatterType::Length, "3 ft", 0.9144},
            {FormatterType::Angle, "４５°", 45 * kPi / 180},
            {FormatterType::Angle, "2,5°", 2.5 * kPi / 180},
            {FormatterType::Scale, "２", 2.0},
            {FormatterType::Scale, "0,5", 0.5},
            // Still no value: letters that are no unit, a unit of another kind, nothing.
            {FormatterType::Length, "１０ｋｍ", std::nullopt},
            {FormatterType::Length, "１０ＭＭ", std::nullopt},
            {FormatterType::Angle, "４５ｍｍ", std::nullopt},
            {FormatterType::Scale, "２ｃｍ", std::nullopt},
            {FormatterType::Length, "　", std::nullopt},
            {FormatterType::Length, "１０％", std::nullopt},
            {FormatterType::Length, "\xEF\xBC", std::nullopt},  // cut short inside a character
        };
        for (const auto& row : rows) {
            EXPECT_EQ(Formatter::validate(row.type, row.text), row.value.has_value()) << row.text;
            // Refused rows carry no value and are expected to read as 0.
            EXPECT_NEAR(Formatter::valueFromFormat(row.type, row.text), row.value.value_or(0), 1e-12) << row.text;
        }
        // The length limit holds for what is read: 256 full-width digits are one.
        std::string digits;
        // A full-width digit takes three bytes in UTF-8, so this text is 768 bytes long yet
        // passes; one more digit makes 257 after conversion and is refused.
        for (int i = 0; i < 256; ++i) digits += "１";
        EXPECT_TRUE(Formatter::validate(FormatterType::Length, digits));
        EXPECT_FALSE(Formatter::validate(FormatterType::Length, digits + "１"));
    }

    // GoogleTest builds a new fixture object for each test, so the list starts empty. The concrete
    // type is kept here because the engine's pointer gives no access to formats.
    std::shared_ptr<FormattingBridge> formatting = std::make_shared<FormattingBridge>();
};

}  // namespace

TEST_F(FormatterTest, SplitsTheUnitOffTheExpression) {
    using Split = std::pair<std::string, std::string>;
    EXPECT_EQ(Formatter::expressionAndUnit("5mm"), Split("5", "mm"));
    // The comma is already a point in the expression that comes back.
    EXPECT_EQ(Formatter::expressionAndUnit("1,5 cm"), Split("1.5", "cm"));
    EXPECT_EQ(Formatter::expressionAndUnit("12"), Split("12", ""));
    // Splitting does not judge the unit: "km" and "MM" come through here and are refused later by
    // validate.
    EXPECT_EQ(Formatter::expressionAndUnit("5 km"), Split("5", "km"));
    EXPECT_EQ(Formatter::expressionAndUnit("5 MM"), Split("5", "MM"));
    EXPECT_EQ(Formatter::expressionAndUnit("90" + kDegree), Split("90", kDegree));
    // Nothing may follow the unit: the trailing blank makes the whole text the expression.
    EXPECT_EQ(Formatter::expressionAndUnit("5mm "), Split("5mm", ""));
    EXPECT_FALSE(Formatter::expressionAndUnit("").has_value());
    EXPECT_FALSE(Formatter::expressionAndUnit("5%").has_value());
}

TEST_F(FormatterTest, ParsesTypedValuesIntoModelUnits) { expectParsingTable(); }

TEST_F(FormatterTest, ParsesTheSameUnderACommaDecimalLocale) {
    test::CommaDecimalLocale locale;
    ZP_REQUIRE_COMMA_LOCALE(locale);
    // Under this locale the C library would stop at the point and read "1.5cm" as 1.
    expectParsingTable();
}

TEST_F(FormatterTest, ReadsFullWidthDigitsSignsAndSeparatorsAsTheirASCIIForms) { expectKeyboardFormsTable(); }

TEST_F(FormatterTest, ReadsFullWidthFormsTheSameUnderACommaDecimalLocale) {
    test::CommaDecimalLocale locale;
    ZP_REQUIRE_COMMA_LOCALE(locale);
    expectKeyboardFormsTable();
}

// The field shows radians, so a bare number typed back is radians too; "°" is degrees.
TEST_F(FormatterTest, ReadsABareAngleInTheConfiguredRadians) {
    setUnits(UnitLength::Millimeter, UnitAngle::Radian);
    EXPECT_DOUBLE_EQ(Formatter::valueFromFormat(FormatterType::Angle, "1.5"), 1.5);
    EXPECT_DOUBLE_EQ(Formatter::valueFromFormat(FormatterType::Angle, "90" + kDegree), kPi / 2);
    EXPECT_EQ(Formatter::unitName(FormatterType::Angle), "rad");
    EXPECT_DOUBLE_EQ(Formatter::convertFromInternalUnit(FormatterType::Angle, 1.5), 1.5);
    // What the keypad shows, typed back, gives the same model value.
    const double shown = Formatter::convertFromInternalUnit(FormatterType::Angle, 0.7);
    // std::to_string writes six decimals, here "0.700000", which is enough for 0.7; a value with
    // more digits would not come back exactly.
    EXPECT_DOUBLE_EQ(Formatter::valueFromFormat(FormatterType::Angle, std::to_string(shown)), 0.7);
}

TEST_F(FormatterTest, RefusesTextsLongerThan256BytesBeforeMatching) {
    setUnits(UnitLength::Millimeter);
    // One digit and 255 blanks make exactly 256 bytes, and the blanks are harmless to the
    // expression, so length alone decides between this text and the next.
    const std::string longest = "1" + std::string(255, ' ');
    ASSERT_EQ(longest.size(), 256u);
    EXPECT_TRUE(Formatter::validate(FormatterType::Length, longest));
    EXPECT_FALSE(Formatter::validate(FormatterType::Length, longest + " "));

    std::string pasted;
    // The sum is 10001 bytes of valid arithmetic, so its length is the sole ground for refusing
    // it.
    for (int i = 0; i < 5000; ++i) pasted += "1+";
    pasted += "1";
    EXPECT_FALSE(Formatter::expressionAndUnit(pasted).has_value());
    EXPECT_EQ(Formatter::valueFromFormat(FormatterType::Length, pasted), 0.0);
}

TEST_F(FormatterTest, ConvertsAndNamesUnits) {
    EXPECT_DOUBLE_EQ(Formatter::convertLength(6, UnitLength::Millimeter, UnitLength::Meter), 0.006);
    EXPECT_NEAR(Formatter::convertLength(1, UnitLength::Foot, UnitLength::Inch), 12.0, 1e-12);
    // An unknown unit counts as millimetres here: 3 mm is 0.3 cm.
    EXPECT_DOUBLE_EQ(Formatter::convertLength(3, UnitLength(9), UnitLength::Centimeter), 0.3);

    const struct {
        UnitLength unit;
        const char* name;
        double perMeter;
    } lengths[] = {
        {UnitLength::Millimeter, "mm", 1000},        {UnitLength::Centimeter, "cm", 100},
        {UnitLength::Meter, "m", 1},                 {UnitLength::Inch, "in", 39.37007874015748},
        {UnitLength::Foot, "ft", 3.2808398950131235}, {UnitLength(9), "mm", 1000},
    };
    // The last row shows the same fallback for the name and the factor.
    for (const auto& c : lengths) {
        setUnits(c.unit);
        EXPECT_EQ(Formatter::unitName(FormatterType::Length), c.name);
        EXPECT_DOUBLE_EQ(Formatter::convertFromInternalUnit(FormatterType::Length, 1.0), c.perMeter);
    }
    // setUnits defaults to degrees, so the loop above left the angle unit there.
    EXPECT_EQ(Formatter::unitName(FormatterType::Angle), kDegree);
    EXPECT_EQ(Formatter::unitName(FormatterType::Scale), "x");
    EXPECT_EQ(Formatter::unitName(FormatterType(9)), "");
    EXPECT_DOUBLE_EQ(Formatter::convertFromInternalUnit(FormatterType::Angle, kPi), 180.0);
    EXPECT_DOUBLE_EQ(Formatter::convertFromInternalUnit(FormatterType::Scale, 2.5), 2.5);

    // Inches differ from the millimetre fallback, so the next checks show that an empty or unknown
    // name gives the configured unit.
    setUnits(UnitLength::Inch);
    EXPECT_EQ(Formatter::unitLenghtFromString(""), UnitLength::Inch);
    EXPECT_EQ(Formatter::unitLenghtFromString("km"), UnitLength::Inch);
    EXPECT_EQ(Formatter::unitLenghtFromString("'"), UnitLength::Foot);
    EXPECT_EQ(Formatter::unitLengthToEquivalentUnitArea(std::nullopt), UnitArea::SquareInch);
    EXPECT_EQ(Formatter::unitLengthToEquivalentUnitArea(UnitLength::Centimeter), UnitArea::SquareCentimeter);
    // An unknown length unit becomes square metres, not the square of the millimetre fallback used
    // for lengths.
    EXPECT_EQ(Formatter::unitLengthToEquivalentUnitArea(UnitLength(9)), UnitArea::SquareMeter);
}

TEST_F(FormatterTest, FormatsThroughTheBridgeInDisplayUnits) {
    setUnits(UnitLength::Centimeter);
    EXPECT_EQ(Formatter::formatLengthFromMeters(0.12), "formatted length");
    // 0.12 m is 12 cm, and 2 is the code the bridge gets for centimetres.
    expectCall("length", 12, 2);
    Formatter::formatLengthFromMeters(1, UnitLength::Inch);
    // A unit passed in replaces the configured centimetres: 1 / 0.0254 inches, with code 4.
    expectCall("length", 39.37007874015748, 4);
    Formatter::formatAreaFromSquareMeters(2, UnitArea::SquareInch);
    // Twice the rounded factor 1550.0031. The exact quotient 2 / 0.0254² is about 3100.0000124
    // higher in its last digits than the tolerance of 1e-9 allows, so changing the factor fails
    // this check.
    expectCall("area", 3100.0062, 4);
    Formatter::formatAreaFromSquareMeters(2, UnitArea::SquareFoot);
    // Here too the factor is rounded, 10.76391 square feet to the square metre.
    expectCall("area", 21.52782, 5);
    Formatter::formatAngleFromRadians(kPi / 2);
    // Angles reach the bridge in degrees with code 1, or unconverted in radians with code 2.
    expectCall("angle", 90, 1);
    Formatter::formatAngleFromRadians(kPi / 2, UnitAngle::Radian);
    expectCall("angle", kPi / 2, 2);
    Formatter::formatScaleValue(-2);
    // The sign of a scale is kept.
    expectCall("scale", -2, 0);

    // formatValue picks the operation from the field type and uses the configured units.
    Formatter::formatValue(FormatterType::Length, 0.5);
    expectCall("length", 50, 2);
    Formatter::formatValue(FormatterType::Angle, kPi);
    expectCall("angle", 180, 1);
    Formatter::formatValue(FormatterType::Scale, 2);
    expectCall("scale", 2, 0);
    EXPECT_EQ(Formatter::formatValue(FormatterType(7), 1), "");
    // expectCall emptied the list, so an unknown type is shown to give an empty text without
    // asking the bridge.
    EXPECT_TRUE(formatting->formats.empty());
}

// The engine's own do-nothing bridge formats nothing.
TEST_F(FormatterTest, TheDefaultBridgeGivesEmptyTexts) {
    // Replaces the recording bridge from SetUp, whose answers are never empty.
    engine().bridge = std::make_shared<Bridge>();
    EXPECT_EQ(Formatter::formatLengthFromMeters(1), "");
    EXPECT_EQ(Formatter::formatScaleValue(0), "");
}
