/*
 * Filters diagnostic lines by layer and writes those that pass to standard error. Both logLine
 * overloads ask logEnabled first, then share writeLine with warningLine, which skips the filter.
 */
#include "engine/base/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace zp {

namespace {

std::string_view layerName(LogLayer layer) {
    switch (layer) {
        case LogLayer::engine: return "engine";
        case LogLayer::kernel: return "kernel";
        case LogLayer::bridge: return "bridge";
        case LogLayer::app: return "app";
    }
    return "";
}

// One write per line so lines from several threads never interleave.
void writeLine(std::string_view message) {
    std::string text;
    text.reserve(message.size() + 1);
    text.append(message).append("\n");
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

bool logEnabled(LogLayer layer) {
    const char* setting = std::getenv("MORVEL_DEBUG");
    if (!setting) return false;
    const std::string_view wanted = layerName(layer);
    std::string_view rest = setting;
    // For the kernel layer and "engine,kernel", the first pass compares "engine" and drops seven
    // characters, comma included; the second matches "kernel". Names must match exactly, so a
    // space after the comma would prevent a match.
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (name == wanted || name == "all") return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

void logLine(LogLayer layer, std::string_view message) {
    if (logEnabled(layer)) writeLine(message);
}

void logLine(LogLayer layer, std::string_view sourcePath, int line, std::string_view message) {
    if (!logEnabled(layer)) return;
    auto slash = sourcePath.find_last_of('/');
    std::string_view file = slash == std::string_view::npos ? sourcePath : sourcePath.substr(slash + 1);
    std::string text;
    // The extra 16 covers the colon, the three characters of " - " and a line number of up to 11
    // characters.
    text.reserve(file.size() + message.size() + 16);
    text.append(file).append(":").append(std::to_string(line)).append(" - ").append(message);
    writeLine(text);
}

void warningLine(std::string_view message) { writeLine(message); }

}  // namespace zp
