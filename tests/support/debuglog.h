// Turns the diagnostics of some layers on for one scope, as MORVEL_DEBUG does for
// the program, and gives back whatever was set before. CapturedDiagnostics also
// keeps what is written to standard error meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace zp::test {

class DebugLog {
public:
    explicit DebugLog(const char* layers = "all") {
        if (const char* before = std::getenv("MORVEL_DEBUG")) before_ = before;
        ::setenv("MORVEL_DEBUG", layers, 1);
    }
    ~DebugLog() {
        if (before_)
            ::setenv("MORVEL_DEBUG", before_->c_str(), 1);
        else
            ::unsetenv("MORVEL_DEBUG");
    }
    DebugLog(DebugLog const&) = delete;
    DebugLog& operator=(DebugLog const&) = delete;

private:
    std::optional<std::string> before_;
};

class CapturedDiagnostics {
public:
    explicit CapturedDiagnostics(const char* layers) : log_(layers) { testing::internal::CaptureStderr(); }
    ~CapturedDiagnostics() {
        if (!ended_) testing::internal::GetCapturedStderr();
    }
    CapturedDiagnostics(CapturedDiagnostics const&) = delete;
    CapturedDiagnostics& operator=(CapturedDiagnostics const&) = delete;

    // What was written since the start; the capture ends here.
    std::string text() {
        ended_ = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    DebugLog log_;
    bool ended_ = false;
};

}  // namespace zp::test
