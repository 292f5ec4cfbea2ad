// The diagnostics of the project folders: one line each on standard output,
// flushed at once so that they interleave with the engine's own lines.
#pragma once

#include <QString>

void printLine(QString const& line);
