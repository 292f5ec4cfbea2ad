// The one failure logger of every kernel call and the text of the kernel's last error.
#pragma once

#include <string>

namespace zp::parasolid {

// Logs "{file}:{line} - {lastErrorText()}" (kernel layer) with the last component of the path.
void logError(const std::string& sourcePath, int line);
// "no-error", or "{function} -> {token}:{code} {argument part}{severity}".
std::string lastErrorText();

}  // namespace zp::parasolid
