/*
 * Passes a line, converted to UTF-8, to the engine's log.
 */
#include "app/projects/printline.h"

#include "engine/base/log.h"

void printLine(QString const& line) { ::zp::logLine(::zp::LogLayer::app, line.toStdString()); }
