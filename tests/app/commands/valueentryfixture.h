// A controller over the recording engine and a shown window to hold value fields
// and keypads, with a panel of one field per kind.
#pragma once

#include "bridge/control/zephancontrol.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace valueentry::test {

inline constexpr int64_t kLength = 7, kAngle = 8, kScale = 9;

class ValueEntryFixture : public ::testing::Test {
protected:
    ValueEntryFixture() {
        control->showInputPanel(
            R"({"fields":[{"formatterType":1,"label":"Distance","uniqueInputID":7},)"
            R"({"formatterType":2,"label":"Draft Angle","uniqueInputID":8},)"
            R"({"formatterType":3,"label":"Scale","uniqueInputID":9}],"uniqueID":4})");
        window.resize(800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        engine.clear();
    }

    void setLengthUnit(zp::UnitLength unit) { engine.currentConfiguration.units.length = unit; }

    zp::test::RecordingEngineCalls engine;
    std::unique_ptr<ZephanControl> control = std::make_unique<ZephanControl>(engine);
    QWidget window;
};

}  // namespace valueentry::test
