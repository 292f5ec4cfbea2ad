// Where the tips go beside or below their buttons, and that a shown tip follows the
// stored toolbar side.
#include "app/toolbar/commandtoggles.h"
#include "app/toolbar/overlaytips.h"
#include "tests/app/toolbar/toolbarfixture.h"

namespace {

using namespace toolbar::test;
using Side = GeneralSettings::InterfaceOrientation;
using Orientation = OverlayToolTip::Orientation;

// Checks a tip's position in two steps: first the pure calculation of placement() from sizes and
// sides, then the label that a hovered toggle really shows. The shown label must also react to a
// change of the stored toolbar side and stay inside its window, neither of which placement() takes
// care of.
TEST(OverlayToolTip, LiesBesideTheButtonAwayFromTheToolbarEdgeOrBelowIt) {
    const QRect button(100, 200, 38, 38);
    struct Case {
        char const* what;
        QSize label;
        Orientation orientation;
        Side side;
        QRect expected;
    };
    // The button covers x from 100 up to 138. On the left side x is 138 + 8 = 146, on the right
    // 100 - 8 - 60 = 32, and y is 200 + (38 - 30) / 2 = 204. Below, x is 100 + (38 - 60) / 2 = 89
    // and y is 204 + 45 = 249. A long label may get a negative x, here 100 - 8 - 420 = -328.
    const Case cases[] = {
        // 8 points beyond the button's edge, vertically centred.
        {"left toolbar, short", {60, 30}, Orientation::side, Side::left, {146, 204, 60, 30}},
        {"left toolbar, longer than the frame", {420, 30}, Orientation::side, Side::left, {146, 204, 420, 30}},
        {"right toolbar, short", {60, 30}, Orientation::side, Side::right, {32, 204, 60, 30}},
        {"right toolbar, long", {420, 30}, Orientation::side, Side::right, {-328, 204, 420, 30}},
        {"below, centred and 45 lower", {60, 30}, Orientation::bottom, Side::left, {89, 249, 60, 30}},
        {"below, whatever the side", {60, 30}, Orientation::bottom, Side::right, {89, 249, 60, 30}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(OverlayToolTip::placement(c.label, button, c.orientation, c.side), c.expected) << c.what;
}

class OverlayTips : public ToolbarTest {};

TEST_F(OverlayTips, AShownTipMovesWhenTheToolbarChangesSides) {
    auto* toggle = place(new zpToogleCommand(ZPCommand::command(ZPCommandKey::Hollow), control, scheme), {300, 100});
    enter(toggle);
    TipLabel* label = toggle->tip().label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), ZPCommand::command(ZPCommandKey::Hollow).tooltip);
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the + 1 before the gap of 8.
    EXPECT_EQ(label->x(), toggle->geometry().right() + 1 + 8) << "the default side is left";
    keep("toolbar-tip-left.png");
    // Storing 1 selects the right side. The pointer stays where it is, so the label already shown
    // has to move by itself.
    UserSettings::standard().setValue(QString::fromLatin1(settingskeys::interfaceOrientation), 1);
    EXPECT_EQ(label->geometry().right() + 1, toggle->x() - 8);
    keep("toolbar-tip-right.png");
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents)) << "a tip never takes the pointer";
    leave(toggle);
    EXPECT_FALSE(label->isVisible());
}

TEST_F(OverlayTips, ATipNearTheWindowsEdgeIsKeptWholeInsideIt) {
    // The toolbar on the right puts the tip to the left of the button, past the window's edge.
    UserSettings::standard().setValue(QString::fromLatin1(settingskeys::interfaceOrientation), 1);
    // With the button at x 4, a tip ending 8 points to its left would lie wholly outside the
    // window.
    auto* toggle = place(new zpToogleCommand(ZPCommand::command(ZPCommandKey::Hollow), control, scheme), {4, 100});
    enter(toggle);
    TipLabel* label = toggle->tip().label();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry()))
        << label->x() << "," << label->y() << " " << label->width() << "x" << label->height();
    keep("toolbar-tip-at-the-edge.png");
    leave(toggle);
}

}  // namespace
