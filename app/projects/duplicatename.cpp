#include "app/projects/duplicatename.h"

#include <QRegularExpression>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Decimal digits 0-9 as a signed 64-bit number; none for other digits or overflow.
std::optional<int64_t> readInt64(QStringView digits) {
    int64_t value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        const int digit = c.unicode() - '0';
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

QString duplicateName(QString const& name) {
    // Unicode digits match, as the platform's expressions do; the reading refuses them.
    static const QRegularExpression trailingNumber(QStringLiteral("^(.*?)(\\d+)$"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
    const auto match = trailingNumber.match(name);
    if (match.hasMatch()) {
        const auto number = readInt64(match.capturedView(2));
        if (number && *number < std::numeric_limits<int64_t>::max()) {
            QString prefix = match.captured(1);
            if (!prefix.endsWith(QLatin1Char(' '))) prefix += QLatin1Char(' ');
            return prefix + QString::number(*number + 1);
        }
    }
    return name + QStringLiteral(" 1");
}
