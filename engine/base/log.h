// The engine's one log line: "{file}:{line} - {message}" on standard output,
// with only the file-name part of the source path.
#pragma once

#include <string_view>

namespace zp {

void logLine(std::string_view sourcePath, int line, std::string_view message);

}  // namespace zp

#define ZP_LOG(message) ::zp::logLine(__FILE__, __LINE__, (message))
