// The online services' diagnostics: one line on standard output each, flushed at
// once. Never handed a token.
#pragma once

#include <QString>

void printServiceLine(const QString& line);
