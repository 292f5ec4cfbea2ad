// The red border a value field shows while its text is no value it can take, with
// the reason in its tooltip.
#pragma once

#include "engine/units.h"

#include <QString>

class QLineEdit;

// Marks or clears the field; a marked field's tooltip says why (`why`).
void markInvalidValue(QLineEdit& field, bool invalid, QString const& why = QString());
bool isMarkedInvalidValue(QLineEdit const& field);
// Why a text is no value of the kind: what such a value is typed as.
QString refusedValueReason(zp::FormatterType type);
