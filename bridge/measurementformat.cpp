/*
 * Builds the measurement texts from a number and a unit code. One table of symbols serves lengths
 * and areas, and one helper writes the two digits in the user's locale.
 */
#include "bridge/measurementformat.h"

#include <QLocale>

#include <cmath>

namespace {

// Null marks an unknown unit, and callers test for it.
const char* lengthSymbol(int32_t unit) {
    switch (unit) {
    case 1: return "mm";
    case 2: return "cm";
    case 3: return "m";
    case 4: return "in";
    case 5: return "ft";
    default: return nullptr;
    }
}

// QLocale() is the user's locale (pinned in tests); reading it is thread-safe.
QString twoDigits(double value) { return QLocale().toString(value, 'f', 2); }

}  // namespace

// A null symbol makes an empty QLatin1String, hence the empty text.
QString lengthUnitDescription(zp::UnitLength unit) { return QLatin1String(lengthSymbol(int32_t(unit))); }

QString formatLength(double value, int32_t unit) {
    const char* symbol = lengthSymbol(unit);
    if (!symbol) return {};
    return twoDigits(value) + QLatin1Char(' ') + QLatin1String(symbol);
}

QString formatArea(double value, int32_t unit) {
    const char* symbol = lengthSymbol(unit);
    if (!symbol) return {};
    return twoDigits(value) + QLatin1Char(' ') + QLatin1String(symbol) + QChar(0x00B2);
}

QString formatAngle(double value, int32_t unit) {
    if (unit == 1) return twoDigits(value) + QChar(0x00B0);
    if (unit == 2) return twoDigits(value) + QStringLiteral(" rad");
    return {};
}

// The negated comparison catches NaN too, because NaN > 0 is false.
QString formatScale(double factor) {
    // Not localised: the scale reads "%.2f x" everywhere.
    if (!(factor > 0)) return QStringLiteral("1.00 x");
    return QString::number(factor, 'f', 2) + QStringLiteral(" x");
}
