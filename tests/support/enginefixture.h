// Puts the engine singleton back into its just-constructed state with a
// recording bridge installed, and empties the main queue around each test.
#pragma once

#include "engine/base/dispatch.h"
#include "engine/engine.h"
#include "engine/tools/defaultinputmanager.h"
#include "tests/support/recordingbridge.h"

#include <gtest/gtest.h>

namespace zp::test {

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        drainMainQueue();
        auto& e = engine();
        e.inputManager = std::make_shared<DefaultInputManager>();
        e.inputMode = input_mode::None;
        e.inputSubMode = 0;
        e.undoEnabled = false;
        e.viewScaleFactor = 1.0f;
        e.pixelScale = 1.0f;
        e.grid = Grid{};
        e.configuration = ZephanConfiguration{};
        e.lastPointerMove.reset();
        e.bridge = bridge;
    }
    void TearDown() override {
        drainMainQueue();
        engine().resetBridge();
    }
    static Engine& engine() { return Engine::shared(); }

    std::shared_ptr<RecordingBridge> bridge = std::make_shared<RecordingBridge>();
};

}  // namespace zp::test
