// The online services' diagnostics: one line each in the app layer's log. Never
// handed a token.
#pragma once

#include <QString>

void printServiceLine(const QString& line);
