/*
 * Puts a refused-value mark on a line edit and words the reason for it. The dynamic property
 * "invalid" is the only record of the mark, so a field that was never marked reads as not invalid.
 */
#include "app/commands/invalidvaluemark.h"

#include "engine/localization.h"

#include <QLineEdit>
#include <QVariant>

void markInvalidValue(QLineEdit& field, bool invalid, QString const& why) {
    field.setToolTip(invalid ? why : QString());
    // The tooltip is set before this return, so a field that stays invalid can still change its
    // reason without its style sheet being set again.
    if (isMarkedInvalidValue(field) == invalid) return;
    field.setProperty("invalid", invalid);
    field.setStyleSheet(invalid ? QStringLiteral("QLineEdit { border: 2px solid #d32f2f; border-radius: 3px; }")
                                : QString());
}

bool isMarkedInvalidValue(QLineEdit const& field) { return field.property("invalid").toBool(); }

QString refusedValueReason(zp::FormatterType type) {
    const char* key = "Not a factor: type a number without a unit";
    if (type == zp::FormatterType::Length) key = "Not a length: type a number, optionally with mm, cm, m, in or ft";
    if (type == zp::FormatterType::Angle) key = "Not an angle: type a number, optionally with °";
    return QString::fromStdString(Localization::localized(key));
}
