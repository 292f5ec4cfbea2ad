// A controller over the recording engine, registered with the bridge relay.
#pragma once

#include "bridge/control/zephancontrol.h"
#include "tests/support/recordingenginecalls.h"

#include <gtest/gtest.h>

#include <memory>

namespace control::test {

class ControlFixture : public ::testing::Test {
protected:
    ControlFixture() { engine.clear(); }  // forget what the view parameters said at creation

    zp::test::RecordingEngineCalls engine;
    std::unique_ptr<ZephanControl> control = std::make_unique<ZephanControl>(engine);

    // A panel of fields with these ids, all lengths.
    void showPanel(std::initializer_list<int> ids) {
        QString json = "{\"fields\":[";
        bool first = true;
        for (int id : ids) {
            if (!first) json += ",";
            first = false;
            json += QString(R"({"formatterType":1,"label":"F%1","uniqueInputID":%1})").arg(id);
        }
        json += "],\"uniqueID\":5}";
        control->showInputPanel(json);
    }
};

}  // namespace control::test
