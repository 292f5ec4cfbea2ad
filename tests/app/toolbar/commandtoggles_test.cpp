// The command toggles: what a click asks of the engine, the tip and its text, and
// the menu row's own rule, active mark and closing of its menu.
#include "app/toolbar/commandtoggles.h"
#include "tests/app/toolbar/toolbarfixture.h"

namespace {

using namespace toolbar::test;
using K = ZPCommandKey;

// Exercises the three widgets that run a command: the side bar's toggle, the window toolbar's
// toggle and the menu row. A test places a widget, sets mode and sub-mode with at(), sends pointer
// events and compares the engine's recorded calls, the tip or the painted pixels. The two toggles
// share one rule and run through the same table, while the menu row has its own table because it
// answers some of the same states differently.
class CommandToggles : public ToolbarTest {};

TEST_F(CommandToggles, AClickSwitchesTheToolOnOrOffThroughTheEngine) {
    struct Case {
        K key;
        int mode, subMode;
        Calls calls;
    };
    // A click depends on where the tool stands. In another mode it enters the command's mode, as
    // Appearance from 2/17 goes to 17/14. In the same mode but another sub-mode it only switches
    // the sub-mode, as SketchArc from 1/4 goes to 2. On its own state it goes back, Appearance to
    // 0/14 and SketchArc to 14, but Sketch at 1/14 stays. Extrude needs two calls, first mode 2
    // with 14 and then sub-mode 17.
    const Case cases[] = {
        {K::Sketch, 0, 14, {"setInputModeAndSubMode 1 14"}},
        {K::Sketch, 1, 1, {"setSubMode 14"}},
        {K::Sketch, 1, 14, {}},
        {K::TransformRotate, 6, 22, {"setSubMode 23"}},
        {K::Appearance, 17, 14, {"setInputModeAndSubMode 0 14"}},
        {K::Appearance, 2, 17, {"setInputModeAndSubMode 17 14"}},
        {K::SketchArc, 1, 2, {"setSubMode 14"}},
        {K::SketchArc, 1, 4, {"setSubMode 2"}},
        {K::Confirm, 0, 14, {"setInputModeAndSubMode 0 14"}},
        {K::Extrude, 0, 14, {"setInputModeAndSubMode 2 14", "setSubMode 17"}},
        // A command without mode does nothing in a toggle, not even its action.
        {K::Import, 0, 14, {}},
    };
    // A first toggle gives the loop something to delete: each round deletes the previous side
    // toggle before it makes its own.
    auto* side = place(new zpToogleCommand(ZPCommand::command(K::Confirm), control, scheme));
    for (auto const& c : cases) {
        delete side;
        side = place(new zpToogleCommand(ZPCommand::command(c.key), control, scheme));
        auto* item = place(new zpToogleItemToolbar(ZPCommand::command(c.key), control, scheme), {200, 100});
        for (QAbstractButton* toggle : {static_cast<QAbstractButton*>(side), static_cast<QAbstractButton*>(item)}) {
            // The state is set again for each toggle because the click on the first one may have
            // moved it. The record is cleared after at(), so that only the click's calls are
            // compared.
            at(c.mode, c.subMode);
            engine.clear();
            click(toggle);
            EXPECT_EQ(engine.calls, c.calls) << commandKeyName(c.key).toStdString() << " from " << c.mode << "/"
                                             << c.subMode << " in " << toggle->metaObject()->className();
        }
        delete item;
    }
    // The Import row expects no engine calls, which alone would not show that its action stayed
    // unrun; this does.
    EXPECT_FALSE(control.isPresentingImporting());
}

TEST_F(CommandToggles, TheTipShowsNameAndShortcutAndAClickHidesIt) {
    auto* extrude = place(new zpToogleCommand(ZPCommand::command(K::Extrude), control, scheme));
    auto* done = place(new zpToogleCommand(ZPCommand::command(K::Confirm), control, scheme), {100, 200});
    const ZPCommand command = ZPCommand::command(K::Extrude);
    // Name and shortcut are joined by one blank, which must go too when the command has no
    // shortcut, as with Confirm below.
    EXPECT_EQ(extrude->tip().text(), command.tooltip + " " + command.shortcutDescription());
    EXPECT_EQ(done->tip().text(), ZPCommand::command(K::Confirm).tooltip) << "no trailing blank without a shortcut";

    enter(extrude);
    ASSERT_NE(extrude->tip().label(), nullptr);
    EXPECT_TRUE(extrude->tip().label()->isVisible());
    click(extrude);
    // Two hover states are kept apart: isHovering() goes with the tip and ends on the click,
    // hoovering() goes with the background and lasts until the pointer leaves.
    EXPECT_FALSE(extrude->isHovering());
    EXPECT_EQ(extrude->tip().label(), nullptr);
    EXPECT_TRUE(extrude->hoovering()) << "the background's hover stays while the pointer does";
    EXPECT_FALSE(extrude->confirmationTip().isShown());
}

TEST_F(CommandToggles, TheWindowToolbarToggleKeepsItsTooltipOnClick) {
    auto* sketch = place(new zpToogleItemToolbar(ZPCommand::command(K::Sketch), control, scheme));
    EXPECT_EQ(sketch->tooltip().tooltip(), ZPCommand::command(K::Sketch).tooltip) << "without the shortcut";
    enter(sketch);
    click(sketch);
    EXPECT_TRUE(sketch->isHovering());
    ASSERT_NE(sketch->tooltip().shownWindow(), nullptr);
    // The point at the button's full height is the first row under it, so a strictly greater y
    // means the tip also leaves a gap.
    EXPECT_GT(sketch->tooltip().shownWindow()->y(), sketch->mapToGlobal(QPoint(0, sketch->height())).y())
        << "below the button";
    leave(sketch);
    EXPECT_EQ(sketch->tooltip().shownWindow(), nullptr);
}

TEST_F(CommandToggles, AMenuRowRunsItsCommandByTheMenuRuleThenClosesTheMenu) {
    struct Case {
        K key;
        int mode, subMode;
        Calls calls;
    };
    // Unlike a toggle, a row enters Extrude with a single call, 2 and 17 together, and repeats
    // that call when Extrude already runs instead of leaving it. Hollow at 7/14 does go back to
    // 0/14, and SketchArc still switches only the sub-mode inside the sketch.
    const Case cases[] = {
        {K::Extrude, 0, 14, {"setInputModeAndSubMode 2 17"}},
        {K::Extrude, 2, 17, {"setInputModeAndSubMode 2 17"}},
        {K::Hollow, 7, 14, {"setInputModeAndSubMode 0 14"}},
        {K::Hollow, 2, 17, {"setInputModeAndSubMode 7 14"}},
        {K::SketchArc, 1, 14, {"setSubMode 2"}},
        {K::SketchArc, 1, 2, {"setSubMode 14"}},
        {K::Import, 0, 14, {}},
    };
    for (auto const& c : cases) {
        int dismissed = 0;
        Calls atDismiss;
        // The closing callback copies the engine's calls at the moment it runs. Were the menu
        // closed before the command, the copy would be empty and differ from the expected calls.
        auto* row = place(new zpMenuToogleCommand(ZPCommand::command(c.key), true, control, scheme, [&] {
            ++dismissed;
            atDismiss = engine.calls;
        }));
        at(c.mode, c.subMode);
        engine.clear();
        click(row);
        EXPECT_EQ(engine.calls, c.calls) << commandKeyName(c.key).toStdString() << " from " << c.mode << "/"
                                         << c.subMode;
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(atDismiss, c.calls) << "the menu closes after the command ran";
        delete row;
    }
    // Import has no engine call to compare, so its effect is read from the controller once the
    // loop is over.
    EXPECT_TRUE(control.isPresentingImporting()) << "an action row runs its action";
}

TEST_F(CommandToggles, ADisabledMenuRowNeitherRunsNorCloses) {
    int dismissed = 0;
    auto* row = place(new zpMenuToogleCommand(ZPCommand::command(K::Hollow), true, control, scheme,
                                              [&] { ++dismissed; }));
    row->setEnabled(false);
    click(row);
    EXPECT_EQ(engine.calls, Calls{});
    EXPECT_EQ(dismissed, 0);
    // Outside any menu a row runs and nothing closes.
    auto* loose = place(new zpMenuToogleCommand(ZPCommand::command(K::Hollow), false, control, scheme), {100, 200});
    click(loose);
    // The record was not cleared since the disabled row was clicked, so this single call also
    // confirms that the first row sent nothing.
    EXPECT_EQ(engine.calls, Calls{"setInputModeAndSubMode 7 14"});
}

TEST_F(CommandToggles, AMenuRowMarksOnlyItsIconWhenActive) {
    auto* row = place(new zpMenuToogleCommand(ZPCommand::command(K::Hollow), true, control, scheme));
    row->resize(row->sizeHint());
    auto* plain = place(new zpMenuToogleCommand(ZPCommand::command(K::Hollow), false, control, scheme), {100, 200});
    // The sample lies two pixels inside the left padding at half height, on the icon's background
    // near its edge. The row is resized to its size hint first, so that the point falls where the
    // layout expects it.
    const QPoint iconBackground(zpMenuToogleCommand::kPadding + 2, row->height() / 2);
    EXPECT_TRUE(near(pixel(row, iconBackground), windowBackground()));
    at(7, 14);
    EXPECT_TRUE(row->isActive());
    EXPECT_TRUE(near(pixel(row, iconBackground), asset(AssetColor::mvlToolbarSelectedButtonBackground)));
    EXPECT_TRUE(near(pixel(plain, iconBackground), windowBackground())) << "no icon, nothing marked";
    EXPECT_LT(plain->sizeHint().width(), row->sizeHint().width());
}

}  // namespace
