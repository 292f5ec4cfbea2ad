// The diagnostics' switch: quiet unless MORVEL_DEBUG names the layer, and never on
// standard output.
#include "engine/base/log.h"
#include "tests/support/debuglog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using zp::LogLayer;

// Writes one line to the given layer and one through ZP_LOG, and returns what reached standard
// error. Null layers mean the variable is unset, which differs from an empty string, where it is
// set but names nothing.
std::string loggedLines(const char* layers, LogLayer layer) {
    // Lives to the end of the function, so the switch still holds while the lines are written.
    std::optional<zp::test::DebugLog> debug;
    if (layers) debug.emplace(layers);
    else ::unsetenv("MORVEL_DEBUG");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    zp::logLine(layer, "loopType 5412");
    ZP_LOG("engine line");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    return err;
}

TEST(DebugLog, QuietUnlessTheSwitchNamesTheLayer) {
    struct Case {
        const char* layers;
        LogLayer layer;
        bool shown;
    };
    // Names are matched whole within the comma-separated list: "kern" does not switch on kernel.
    const Case cases[] = {
        {nullptr, LogLayer::kernel, false},  {"", LogLayer::kernel, false},
        {"engine", LogLayer::kernel, false}, {"kernel", LogLayer::kernel, true},
        {"engine,kernel", LogLayer::kernel, true}, {"all", LogLayer::app, true},
        {"app,bridge", LogLayer::bridge, true},    {"kern", LogLayer::kernel, false},
    };
    for (const Case& c : cases) {
        const std::string err = loggedLines(c.layers, c.layer);
        const std::string label = c.layers ? c.layers : "(unset)";
        // Looks for the layer's own line, not for empty output, because with "engine" on the
        // ZP_LOG line appears as well.
        EXPECT_EQ(err.find("loopType 5412\n") != std::string::npos, c.shown) << label;
    }
}

TEST(DebugLog, EngineLinesNameTheirSourceFile) {
    const std::string err = loggedLines("engine", LogLayer::engine);
    EXPECT_NE(err.find("log_test.cpp:"), std::string::npos) << err;
    EXPECT_NE(err.find(" - engine line\n"), std::string::npos) << err;
    // The source is named by its file name alone, without its folders.
    EXPECT_EQ(err.find("tests/engine"), std::string::npos) << err;
}

TEST(DebugLog, WarningsAreAlwaysWrittenToStandardError) {
    ::unsetenv("MORVEL_DEBUG");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    zp::warningLine("Keychain unavailable");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // An exact match: the text and a line feed, with no source name in front.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Keychain unavailable\n");
}

}  // namespace
