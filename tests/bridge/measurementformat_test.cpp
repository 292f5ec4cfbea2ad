// Measurement texts: two fraction digits, the unit's symbol, the user's locale.
#include "bridge/measurementformat.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Holds the formatter as a function pointer, so lengths, areas and angles share one table.
// formatScale takes no unit and is tested on its own.
struct Case {
    QString (*format)(double, int32_t);
    double value;
    int32_t unit;
    const char* expected;
};

TEST(MeasurementFormat, EveryUnitGivesTwoDigitsAndItsSymbol) {
    // The value is rounded but not converted: 1.234 in unit 2 gives "1.23 cm". The comma in
    // "1,234.57 mm" comes from the default locale, so the table relies on one that writes numbers
    // the English way.
    const Case cases[] = {
        {formatLength, 12.5, 1, "12.50 mm"},  {formatLength, 1.234, 2, "1.23 cm"},
        {formatLength, 3, 3, "3.00 m"},       {formatLength, 0.5, 4, "0.50 in"},
        {formatLength, -2, 5, "-2.00 ft"},    {formatLength, 1234.567, 1, "1,234.57 mm"},
        {formatArea, 4, 1, "4.00 mm²"},       {formatArea, 4, 2, "4.00 cm²"},
        {formatArea, 4, 3, "4.00 m²"},        {formatArea, 4, 4, "4.00 in²"},
        {formatArea, 4, 5, "4.00 ft²"},       {formatAngle, 45, 1, "45.00°"},
        {formatAngle, 0.785398, 2, "0.79 rad"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.format(c.value, c.unit), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(MeasurementFormat, UnknownUnitsGiveTheEmptyText) {
    for (int32_t unit : {0, 6, -1, 99}) {
        EXPECT_TRUE(formatLength(1, unit).isEmpty()) << unit;
        EXPECT_TRUE(formatArea(1, unit).isEmpty()) << unit;
    }
    // Angles know only units 1 and 2, so 3, a valid length unit, is already unknown here.
    for (int32_t unit : {0, 3, -1}) EXPECT_TRUE(formatAngle(1, unit).isEmpty()) << unit;
}

TEST(MeasurementFormat, LengthUnitsAreShownByTheirAbbreviation) {
    using U = zp::UnitLength;
    const std::pair<U, const char*> cases[] = {
        {U::Millimeter, "mm"}, {U::Centimeter, "cm"}, {U::Meter, "m"}, {U::Inch, "in"}, {U::Foot, "ft"},
        {U(0), ""},            {U(6), ""},
    };
    for (auto const& [unit, text] : cases) EXPECT_EQ(lengthUnitDescription(unit), text) << int(unit);
}

TEST(MeasurementFormat, ScaleIsOneForFactorsThatAreNotPositive) {
    EXPECT_EQ(formatScale(2), "2.00 x");
    EXPECT_EQ(formatScale(0.125), "0.13 x");
    EXPECT_EQ(formatScale(0), "1.00 x");
    EXPECT_EQ(formatScale(-3), "1.00 x");
    // NaN is neither above nor below zero, so it has to end up with the factors that are not
    // positive.
    EXPECT_EQ(formatScale(std::numeric_limits<double>::quiet_NaN()), "1.00 x");
}

TEST(MeasurementFormat, LengthsFollowTheUsersLocaleButScalesDoNot) {
    // Keeps the current default, which holds for the whole process and is put back at the end, or
    // later tests would format in German. The checks between are EXPECTs, which do not leave the
    // test early, so a failed one still reaches the restore.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatLength(1234.5, 1), QString::fromUtf8("1.234,50 mm"));
    EXPECT_EQ(formatAngle(45, 1), QString::fromUtf8("45,00°"));
    EXPECT_EQ(formatScale(2), "2.00 x");
    QLocale::setDefault(before);
}

}  // namespace
