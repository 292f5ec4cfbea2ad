#include "engine/base/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace zp {

void logLine(std::string_view sourcePath, int line, std::string_view message) {
    auto slash = sourcePath.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? sourcePath : sourcePath.substr(slash + 1);
    std::string text;
    text.reserve(file.size() + message.size() + 16);
    text.append(file).append(":").append(std::to_string(line)).append(" - ").append(message).append("\n");
    // One write per line so lines from several threads never interleave.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace zp
