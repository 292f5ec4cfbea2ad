/*
 * Converts between hexadecimal text, QColor and the engine's float vectors; float3Of drops the
 * alpha that float4Of keeps.
 */
#include "app/shell/hexcolor.h"

std::optional<QColor> colorFromHex(QString const& text) {
    QString digits = text.trimmed().toUpper();
    if (digits.startsWith(QLatin1Char('#'))) digits.remove(0, 1);
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    // toULongLong alone is too lenient: it would take "+12345" or "0X12AB", both six characters
    // long.
    for (QChar c : digits)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return std::nullopt;
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok) return std::nullopt;
    // Alpha leads in the long form: "80FF0000" is red with alpha 128, while "FF0000" is opaque.
    const int alpha = digits.size() == 8 ? int((value >> 24) & 0xff) : 255;
    return QColor(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff), alpha);
}

zp::float3 float3Of(QColor const& color) {
    const QColor rgb = color.toRgb();
    return {float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF())};
}

zp::float4 float4Of(QColor const& color) {
    const QColor rgb = color.toRgb();
    return {float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF()), float(rgb.alphaF())};
}
