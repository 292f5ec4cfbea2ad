// An engine stand-in that reports each tool switch back to the controller before
// returning, as the real engine does when the switch happens at once.
#pragma once

#include "bridge/control/zephancontrol.h"
#include "tests/support/recordingenginecalls.h"

namespace zp::test {

class ReportingEngineCalls : public RecordingEngineCalls {
public:
    ZephanControl* control = nullptr;
    void setInputModeAndSubMode(zp::InputMode mode, zp::InputSubmode subMode) override {
        RecordingEngineCalls::setInputModeAndSubMode(mode, subMode);
        control->setInputMode(mode);
        control->setInputSubMode(subMode);
    }
    void setSubMode(zp::InputSubmode subMode) override {
        RecordingEngineCalls::setSubMode(subMode);
        control->setInputSubMode(subMode);
    }
};

}  // namespace zp::test
