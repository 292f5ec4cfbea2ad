// The sketch's side bar in the content view, on the real engine, kernel and bridge:
// its toggles switch the sketch's sub-modes with one click each, at the places they
// were shown, whatever sub-mode runs and whatever options it brings.
#include "app/shell/colorscheme.h"
#include "app/shell/contentview.h"
#include "app/toolbar/optiontoggle.h"
#include "bridge/bridgerelay.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/engineforwarder.h"
#include "bridge/qtbridge.h"
#include "engine/engine.h"
#include "engine/sketch/defaultsubmodemanager.h"
#include "tests/support/toolfixture.h"
#include "tests/support/windowroad.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using zp::test::spin;
using zp::test::waitFor;

class SketchBarOnTheEngine : public zp::test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        engine().bridge = std::make_shared<zp::QtBridge>();
    }
};

TEST_F(SketchBarOnTheEngine, EachToggleTakesOneClickWhereItWasShown) {
    EngineForwarder calls;
    ZephanControl control(calls);
    ColorSchemeWatcher scheme;
    ContentView content(calls, control, scheme, nullptr);
    content.resize(1000, 700);
    content.show();
    calls.setInputModeAndSubMode(zp::input_mode::Sketch, zp::input_submode::Default);
    auto button = [&](ZPCommandKey key) {
        return content.sideControls()->findChild<QAbstractButton*>(ZPCommand::command(key).tooltip);
    };
    ASSERT_TRUE(waitFor([&] { return control.mode() == 1 && button(ZPCommandKey::SketchTranslate); }));
    // Where each toggle shows in the default sub-mode, its option included.
    ASSERT_TRUE(waitFor([&] { return !control.optionIconsToogle().isEmpty(); }));
    spin(100);
    std::map<ZPCommandKey, QPoint> shown;
    for (auto key : {ZPCommandKey::SketchTrim, ZPCommandKey::SketchTranslate, ZPCommandKey::SketchOffset,
                     ZPCommandKey::SketchRectangle})
        shown[key] = button(key)->mapTo(&content, button(key)->rect().center());

    // A person clicks where the toggle was shown: the widget under that place gets the click.
    auto clickWhereShown = [&](ZPCommandKey key) {
        QWidget* under = content.childAt(shown[key]);
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&content, shown[key]));
    };
    const std::pair<ZPCommandKey, int> steps[] = {{ZPCommandKey::SketchTrim, 9},
                                                  {ZPCommandKey::SketchTranslate, 10},
                                                  {ZPCommandKey::SketchTrim, 9},
                                                  {ZPCommandKey::SketchOffset, 13},
                                                  {ZPCommandKey::SketchRectangle, 4},
                                                  {ZPCommandKey::SketchTranslate, 10}};
    for (auto [key, subMode] : steps) {
        SCOPED_TRACE(subMode);
        clickWhereShown(key);
        EXPECT_TRUE(waitFor([&] { return control.subMode() == subMode; }));
        EXPECT_EQ(engine().inputSubMode, subMode);
        spin(100);  // the bar takes the sub-mode's options
    }
}

TEST_F(SketchBarOnTheEngine, TheConstructionOptionTakesNoClickWhileTheEngineHasItOff) {
    // With nothing selected the engine greys Construction: its update then has no curve to
    // change and leaves the option as it was. A click let through would show the option on,
    // in the bar and in the engine's mirror, with nothing drawn as construction.
    EngineForwarder calls;
    ZephanControl control(calls);
    ColorSchemeWatcher scheme;
    ContentView content(calls, control, scheme, nullptr);
    content.resize(1000, 700);
    content.show();
    calls.setInputModeAndSubMode(zp::input_mode::Sketch, zp::input_submode::Default);
    constexpr int64_t construction = zp::DefaultSubModeManager::kConstructionOption;
    zpOptionToogleItem* option = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (auto* item : content.findChildren<zpOptionToogleItem*>())
            if (item->uniqueId() == construction && item->isVisible()) option = item;
        return option && control.optionIconDisable().contains(construction);
    }));
    spin(100);
    EXPECT_FALSE(option->isEnabled());
    QTest::mouseClick(option, Qt::LeftButton, {}, option->rect().center());
    spin(200);
    EXPECT_FALSE(control.optionIconActive().contains(construction));
    EXPECT_FALSE(BridgeRelay::shared().isOptionIconActive(construction));
    EXPECT_FALSE(option->style().selected());
}

}  // namespace
