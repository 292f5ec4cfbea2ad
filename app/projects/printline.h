// The diagnostics of the project folders: one line each in the app layer's log.
#pragma once

#include <QString>

void printLine(QString const& line);
