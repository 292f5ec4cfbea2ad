/*
 * Converts the text to UTF-8 for the engine's log.
 */
#include "app/services/serviceline.h"

#include "engine/base/log.h"

void printServiceLine(const QString& line) { ::zp::logLine(::zp::LogLayer::app, line.toStdString()); }
