// The red border a value field shows while its text is no value it can take.
#pragma once

class QLineEdit;

void markInvalidValue(QLineEdit& field, bool invalid);
bool isMarkedInvalidValue(QLineEdit const& field);
