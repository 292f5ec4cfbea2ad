// A tool option's toggle: its state lives in the controller, the engine hears every
// click, and what the engine sets shows without a click.
#include "app/toolbar/optiontoggle.h"
#include "tests/app/toolbar/toolbarfixture.h"

namespace {

using namespace toolbar::test;

// Checks the toggle of a tool option, which is identified by the number given to its constructor.
// The controller's sets of active and disabled options decide how the toggle looks and whether it
// takes a click. A click flips the number in the active set and sends updateOption with it to the
// engine.
class OptionToggle : public ToolbarTest {};

TEST_F(OptionToggle, TwoClicksRestoreTheSetAndTellTheEngineTwice) {
    auto* option = place(new zpOptionToogleItem("copy-element", "Copy elements", 42, control, scheme));
    EXPECT_EQ(option->tooltip(), "Copy elements");
    EXPECT_EQ(option->tip().text(), "Copy elements") << "the engine's label, as sent";
    enter(option);
    click(option);
    EXPECT_TRUE(control.optionIconActive().contains(42));
    EXPECT_FALSE(option->isHovering()) << "a click hides the tip";
    click(option);
    EXPECT_FALSE(control.optionIconActive().contains(42));
    // The record is not cleared between the clicks, so switching off must send the same call as
    // switching on.
    EXPECT_EQ(engine.calls, (Calls{"updateOption 42", "updateOption 42"}));
}

TEST_F(OptionToggle, WhatTheEngineSetsShowsAndTheFirstClickUndoesIt) {
    // The option is active before its toggle exists, so the toggle has to read the state when it
    // is built.
    control.setOptionIconActive(5, true);
    auto* option = place(new zpOptionToogleItem("copy-element", "Symmetric", 5, control, scheme));
    EXPECT_TRUE(option->style().selected());
    click(option);
    EXPECT_FALSE(control.optionIconActive().contains(5));
    EXPECT_FALSE(option->style().selected());
}

TEST_F(OptionToggle, ADisabledOptionIgnoresClicksAndComesBackWhenEnabled) {
    control.setOptionIconActive(9, true);
    control.setOptionIconEnabled(9, false);
    auto* option = place(new zpOptionToogleItem("copy-element", "Copy", 9, control, scheme));
    // Disabled and active are independent: a disabled option still shows that it is on, and keeps
    // that state for when it is enabled again.
    EXPECT_TRUE(option->style().selected());
    click(option);
    EXPECT_TRUE(control.optionIconActive().contains(9));
    EXPECT_EQ(engine.calls, Calls{});
    control.setOptionIconEnabled(9, true);
    click(option);
    EXPECT_FALSE(control.optionIconActive().contains(9));
    EXPECT_EQ(engine.calls, Calls{"updateOption 9"});
}

}  // namespace
