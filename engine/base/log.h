// Diagnostics: one line each on standard error, quiet unless the environment
// variable MORVEL_DEBUG names the line's layer ("engine,kernel", "app", "all").
// Standard output is left to the lines the program is asked to print.
#pragma once

#include <string_view>

namespace zp {

// The kernel layer is every call into the modelling kernel, wherever it is made.
enum class LogLayer { engine, kernel, bridge, app };

// Read afresh at each line: the switch is the environment's as it stands.
bool logEnabled(LogLayer layer);

void logLine(LogLayer layer, std::string_view message);
// "{file}:{line} - {message}" with only the file-name part of the source path.
void logLine(LogLayer layer, std::string_view sourcePath, int line, std::string_view message);

// Always written: what whoever runs the program must see (a refused setting, a
// keychain that cannot be used).
void warningLine(std::string_view message);

}  // namespace zp

#define ZP_LOG(message) ::zp::logLine(::zp::LogLayer::engine, __FILE__, __LINE__, (message))
