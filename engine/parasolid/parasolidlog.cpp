// The kernel failure logger.
#include "engine/parasolid/parasolidlog.h"

#include "engine/base/log.h"
#include "kernel/pk.h"

#include <fmt/format.h>

namespace zp::parasolid {

// A failed query and a record with code 0 give the same "no-error", so callers cannot tell the two
// apart.
std::string lastErrorText() {
    pkx::ErrorRecord error;
    if (PK_ERROR_ask_last(&error) != 0 || error.code == 0) return "no-error";
    std::string argument =
        error.argument_known ? fmt::format(" [ argument '{}': argnum '{}' ] ", error.argument, error.argument_number) : "";
    const char* severity = error.severity == 1 ? "MILD" : error.severity == 2 ? "SERIOUS" : error.severity == 3 ? "FATAL" : "";
    return fmt::format("{} -> {}:{} {}{}", error.function, error.token, error.code, argument, severity);
}

void logError(const std::string& sourcePath, int line) {
    // The layer test comes first, so with kernel logging off neither the kernel query nor the
    // formatting is done.
    if (logEnabled(LogLayer::kernel)) logLine(LogLayer::kernel, sourcePath, line, lastErrorText());
}

}  // namespace zp::parasolid
