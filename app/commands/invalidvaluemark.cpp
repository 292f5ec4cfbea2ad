#include "app/commands/invalidvaluemark.h"

#include <QLineEdit>
#include <QVariant>

void markInvalidValue(QLineEdit& field, bool invalid) {
    if (isMarkedInvalidValue(field) == invalid) return;
    field.setProperty("invalid", invalid);
    field.setStyleSheet(invalid ? QStringLiteral("QLineEdit { border: 2px solid #d32f2f; border-radius: 3px; }")
                                : QString());
}

bool isMarkedInvalidValue(QLineEdit const& field) { return field.property("invalid").toBool(); }
