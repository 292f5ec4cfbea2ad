// The drop-down menus of the window toolbar: which picture they show, and how their
// menu opens, runs a row and closes.
#include "app/toolbar/commandtoggles.h"
#include "app/toolbar/dropdownmenu.h"
#include "tests/app/toolbar/toolbarfixture.h"

#include <QMouseEvent>

namespace {

using namespace toolbar::test;
using K = ZPCommandKey;

// Builds the command lists for the drop-down menus under test. The fixture's modelling() turns
// such a list into a menu button, and the tests then drive it by mode changes or pointer events.
// The button picks its picture from the first entry that matches the controller's mode and
// sub-mode, while its popover holds a row for each entry and closes after a row has run.
std::vector<ZPCommand> commandsOf(std::initializer_list<K> keys) {
    std::vector<ZPCommand> commands;
    for (K key : keys) commands.push_back(ZPCommand::command(key));
    return commands;
}

class DropDownMenu : public ToolbarTest {
protected:
    // The order of the keys matters to the callers: rows follow it, so rows()[1] is Revolve.
    zpDropDownMenuCommand* modelling() {
        return place(new zpDropDownMenuCommand("main-modelling", "Modelling",
                                               commandsOf({K::Extrude, K::Revolve, K::BodyBoolean, K::Hollow}),
                                               zpDropDownMenuCommand::Edge::bottom, control, scheme));
    }
};

TEST_F(DropDownMenu, ShowsTheCurrentCommandOfItsGroupOnlyWhileModeAndSubModeMatch) {
    auto* menu = modelling();
    struct Case {
        int mode, subMode;
        std::string image;
        bool selected;
    };
    // Both numbers must match an entry. 2/17 is Extrude, but 2/18 has the right mode with another
    // sub-mode, so the group's own picture returns and the button is not selected; 9/18 and 9/19
    // show the same for BodyBoolean.
    const Case cases[] = {
        {0, 14, "main-modelling", false},
        {2, 17, "modelling-extrude", true},
        {2, 18, "main-modelling", false},
        {4, 17, "modelling-revolve", true},
        {9, 18, "modelling-combine-bodies", true},
        {9, 19, "main-modelling", false},
        {7, 14, "modelling-hollow", true},
    };
    for (auto const& c : cases) {
        at(c.mode, c.subMode);
        EXPECT_EQ(menu->image().value_or("").toStdString(), c.image) << c.mode << "/" << c.subMode;
        EXPECT_EQ(menu->style().selected(), c.selected) << c.mode << "/" << c.subMode;
        EXPECT_EQ(menu->tooltipWindow().tooltip(), "Modelling") << "the tooltip always names the group";
        EXPECT_EQ(menu->objectName(), "Modelling");
    }
    at(7, 14);
    // The accessible name follows the current command, while the object name checked above stays
    // that of the group.
    EXPECT_EQ(menu->accessibleName(), ZPCommand::command(K::Hollow).tooltip);
}

TEST_F(DropDownMenu, TheEarlierEntryWinsAndAnEntryWithoutImageKeepsTheGroupImage) {
    // Both entries match 7/14 and differ only in the picture. If the later one won, the button
    // would show modelling-hollow; the group's picture together with the selected style shows that
    // the first, pictureless entry was taken.
    ZPCommand plain = ZPCommand::command(K::Hollow);
    plain.image.reset();
    auto* menu = place(new zpDropDownMenuCommand("main-transform", "Group",
                                                 {plain, ZPCommand::command(K::Hollow)},
                                                 zpDropDownMenuCommand::Edge::bottom, control, scheme));
    at(7, 14);
    EXPECT_EQ(menu->image().value_or(""), "main-transform");
    EXPECT_TRUE(menu->style().selected());
    EXPECT_EQ(menu->shown().text, plain.tooltip);
}

TEST_F(DropDownMenu, AClickOpensTheMenuAndARowRunsThenClosesIt) {
    auto* menu = modelling();
    // The pointer enters first, so that there is a hover for the click to clear.
    enter(menu);
    click(menu);
    EXPECT_FALSE(menu->isHovering()) << "a click clears the hover";
    ASSERT_TRUE(menu->isPopoverPresented());
    ASSERT_NE(menu->popover(), nullptr);
    auto rows = menu->popover()->rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1]->command(), ZPCommand::command(K::Revolve));
    EXPECT_GE(menu->popover()->geometry().top(), menu->mapToGlobal(QPoint(0, menu->height())).y());
    click(rows[1]);
    EXPECT_EQ(engine.calls, Calls{"setInputModeAndSubMode 4 17"});
    EXPECT_FALSE(menu->isPopoverPresented());
    // The menu counts as closed as soon as the row is clicked, but popover() is checked only after
    // a round of events, which leaves time for the popover to be released.
    QApplication::processEvents();
    EXPECT_EQ(menu->popover(), nullptr);
    // No at() was called here: the row's engine call itself moved the controller to 4/17, and the
    // button followed.
    EXPECT_EQ(menu->image().value_or(""), "modelling-revolve");
}

TEST_F(DropDownMenu, ThePointerBackOnTheButtonOrAClickOutsideClosesTheMenu) {
    auto* menu = modelling();
    click(menu);
    ASSERT_NE(menu->popover(), nullptr);
    // The open menu sees every move; one over its button closes it.
    const QPoint onButton = menu->mapToGlobal(menu->rect().center());
    // The event is sent straight to the popover, with its local position mapped from the global
    // one so that both name the same spot on the button, outside the popover.
    QMouseEvent move(QEvent::MouseMove, menu->popover()->mapFromGlobal(QPointF(onButton)), QPointF(onButton),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu->popover(), &move);
    EXPECT_FALSE(menu->isPopoverPresented());

    click(menu);
    ASSERT_TRUE(menu->isPopoverPresented());
    menu->popover()->hide();  // what the window system does on a click outside
    EXPECT_FALSE(menu->isPopoverPresented());
    // Entering the button also closes it, and a second click opens it again.
    click(menu);
    enter(menu);
    EXPECT_FALSE(menu->isPopoverPresented());
    EXPECT_TRUE(menu->isHovering());
    // Opening and closing the menu in any of these ways must not reach the engine.
    EXPECT_EQ(engine.calls, Calls{});
}

TEST_F(DropDownMenu, HoverStartsAfreshWhenTheGroupGainsACurrentCommand) {
    auto* menu = modelling();
    enter(menu);
    EXPECT_TRUE(menu->hoovering());
    // The pointer has not left the button; the change of the current command alone resets the
    // background's hover.
    at(7, 14);
    EXPECT_FALSE(menu->hoovering());
    EXPECT_TRUE(menu->style().selected());
}

}  // namespace
