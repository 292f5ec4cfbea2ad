// The looks of the toolbar buttons: selection over hover, hover that follows the
// pointer, and the disabled looks of each style, read from the drawn pixels.
#include "app/toolbar/commandbuttons.h"
#include "app/toolbar/commandtoggles.h"
#include "app/toolbar/optiontoggle.h"
#include "tests/app/toolbar/toolbarfixture.h"

namespace {

using namespace toolbar::test;
using K = ZPCommandKey;

// Inside the 38-point button: above the symbol, within the circle and the rounded square.
const QPoint kCircleBackground(19, 3), kSquareBackground(19, 6);
// On the left edge of the rectangle drawn by "sketch-rect" (20-point symbol at 9, 9).
const QPoint kSymbolStroke(12, 19);

// Each test places a real button, changes its state through the control, the pointer helpers or
// setEnabled, and reads single drawn pixels: one on the background, one on the symbol's stroke.
// Mode and submode set with at() decide whether a command toggle is selected, while an option
// toggle follows the control's state for its number. Clicks are judged by what reaches the engine
// or the control.
class ButtonStyles : public ToolbarTest {};

TEST_F(ButtonStyles, ASelectedToggleShowsTheSelectedLookUnderThePointerToo) {
    auto* rectangle = place(new zpToogleCommand(ZPCommand::command(K::SketchRectangle), control, scheme));
    // Submode 4 of mode 1 selects the rectangle command; 14 does not, so the test starts
    // unselected.
    at(1, 14);
    EXPECT_TRUE(near(pixel(rectangle, kCircleBackground), windowBackground())) << "never hovered: clear";
    EXPECT_TRUE(near(pixel(rectangle, kSymbolStroke), asset(AssetColor::mvlToolbarIconPaletteColor1)));
    enter(rectangle);
    // The hover colour is expected blended over the window background, since a pixel holds the
    // mixed result.
    EXPECT_TRUE(near(pixel(rectangle, kCircleBackground),
                     over(asset(AssetColor::mvlToolbarHooveringButtonBackground), windowBackground())));
    // The pointer has not left, so only the selection changes. The expected colour is the plain
    // selected one, not a blend with the hover.
    at(1, 4);
    EXPECT_TRUE(near(pixel(rectangle, kCircleBackground), asset(AssetColor::mvlToolbarSelectedButtonBackground)));
    EXPECT_TRUE(near(pixel(rectangle, kSymbolStroke), asset(AssetColor::mvlToolbarIconSelectedPaletteColor1)));
    // Deselected before leaving, because the selected background would hide whether the hover had
    // gone.
    at(1, 14);
    leave(rectangle);
    EXPECT_TRUE(near(pixel(rectangle, kCircleBackground), windowBackground())) << "leaving clears the hover at once";
}

TEST_F(ButtonStyles, ADisabledToggleKeepsItsColoursAndIgnoresClicks) {
    auto* rectangle = place(new zpToogleCommand(ZPCommand::command(K::SketchRectangle), control, scheme));
    at(1, 14);
    rectangle->setEnabled(false);
    // This is the same stroke colour as when enabled, unlike the side bar button and the option
    // below, which turn grey.
    EXPECT_TRUE(near(pixel(rectangle, kSymbolStroke), asset(AssetColor::mvlToolbarIconPaletteColor1)));
    click(rectangle);
    EXPECT_EQ(engine.calls, Calls{});
}

TEST_F(ButtonStyles, ADisabledSideBarButtonIsGreyWithoutHoverAndInert) {
    auto* button = place(new zpButtonCommand(ZPCommand::command(K::SketchRectangle), false, control, scheme));
    // A second button at its own position, because the import command leaves a flag in the control
    // that shows whether a click got through.
    auto* import = place(new zpButtonCommand(ZPCommand::command(K::Import), false, control, scheme), {200, 100});
    EXPECT_TRUE(near(pixel(button, kSymbolStroke), asset(AssetColor::mvlSystemGrey3)));
    enter(button);
    EXPECT_TRUE(near(pixel(button, kSquareBackground), windowBackground()));
    click(import);
    EXPECT_FALSE(control.isPresentingImporting());
    // Enabled again, the same button works and hovers.
    button->setEnabled(true);
    import->setEnabled(true);
    // No second enter() is sent: the pointer came over the button while it was disabled, and
    // enabling it must be enough to show the hover.
    EXPECT_TRUE(near(pixel(button, kSymbolStroke), asset(AssetColor::mvlToolbarIconPaletteColor1)));
    EXPECT_TRUE(near(pixel(button, kSquareBackground),
                     over(asset(AssetColor::mvlToolbarHooveringButtonBackground), windowBackground())));
    // The same click that did nothing before now sets the flag, so the earlier false came from the
    // disabled state.
    click(import);
    EXPECT_TRUE(control.isPresentingImporting());
}

TEST_F(ButtonStyles, ADisabledOptionIsGreyButKeepsItsSelectedBackground) {
    // The number 7 ties this toggle to the control's active and enabled states set below.
    auto* option = place(new zpOptionToogleItem("sketch-rect", "Copy", 7, control, scheme));
    control.setOptionIconActive(7, true);
    EXPECT_TRUE(near(pixel(option, kSquareBackground), asset(AssetColor::mvlToolbarSelectedButtonBackground)));
    EXPECT_TRUE(near(pixel(option, kSymbolStroke), asset(AssetColor::mvlToolbarIconSelectedPaletteColor1)));
    // Only the enabled state changes; the option stays active, so its background remains while the
    // symbol loses the selected colour.
    control.setOptionIconEnabled(7, false);
    EXPECT_FALSE(option->isEnabled());
    EXPECT_TRUE(near(pixel(option, kSquareBackground), asset(AssetColor::mvlToolbarSelectedButtonBackground)));
    EXPECT_TRUE(near(pixel(option, kSymbolStroke), asset(AssetColor::mvlSystemGrey3)));
}

TEST_F(ButtonStyles, ACommandWithoutModeIsNeverSelected) {
    auto* undo = place(new zpToogleCommand(ZPCommand::command(K::Undo), control, scheme));
    // The pairs put zero in the mode, the submode and both, so a command that took its missing
    // mode for zero would show up as selected.
    for (auto [mode, subMode] : {std::pair{0, 14}, {1, 0}, {0, 0}}) {
        at(mode, subMode);
        EXPECT_TRUE(near(pixel(undo, kCircleBackground), windowBackground())) << mode << "/" << subMode;
    }
}

}  // namespace
