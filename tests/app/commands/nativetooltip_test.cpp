// Hover tooltips: where the window goes for each edge and near the screen's
// borders, and that it comes with the pointer and goes with it.
#include "app/commands/nativetooltip.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// The tip is centred on the anchor along the chosen edge, set off from it by the gap, and then
// pushed back inside the frame if it sticks out.
TEST(TooltipOrigin, EachEdgeKeepsTheGapAndStaysInTheFrame) {
    const QRect frame(0, 0, 800, 800);
    const QSize tip(60, 30);
    struct Case {
        const char* what;
        QRect anchor;
        QSize size;
        TooltipEdge edge;
        Qt::LayoutDirection direction;
        // Without a frame nothing is clamped, so the origin may be negative.
        std::optional<QRect> frame;
        QPoint origin;
    };
    // The expected points come from a gap of 10. For "top", x = 100 + 40/2 - 60/2 = 90 and y = 100
    // - 10 - 30 = 60. At the screen's bottom the rule gives 780 + 20 + 10 = 810, which is pulled
    // back to 800 - 30 = 770. A tip 1000 wide would start at 420 - 500 = -80; it can't fit, so its
    // left side is kept at 0 and the right side runs over. Leading and trailing swap sides when
    // the layout runs right to left.
    const Case cases[] = {
        {"top", {100, 100, 40, 20}, tip, TooltipEdge::top, Qt::LeftToRight, frame, {90, 60}},
        {"bottom", {100, 100, 40, 20}, tip, TooltipEdge::bottom, Qt::LeftToRight, frame, {90, 130}},
        {"leading", {100, 100, 40, 20}, tip, TooltipEdge::leading, Qt::LeftToRight, frame, {30, 95}},
        {"trailing", {100, 100, 40, 20}, tip, TooltipEdge::trailing, Qt::LeftToRight, frame, {150, 95}},
        {"leading, right to left", {100, 100, 40, 20}, tip, TooltipEdge::leading, Qt::RightToLeft, frame, {150, 95}},
        // Lowered until its top meets the frame's: it may cover the button.
        {"top at the screen's top", {100, 5, 40, 20}, tip, TooltipEdge::top, Qt::LeftToRight, frame, {90, 0}},
        {"leading at the left border", {0, 100, 40, 20}, tip, TooltipEdge::leading, Qt::LeftToRight, frame, {0, 95}},
        {"bottom at the screen's bottom", {100, 780, 40, 20}, tip, TooltipEdge::bottom, Qt::LeftToRight, frame,
         {90, 770}},
        {"trailing at the right border", {760, 100, 40, 20}, tip, TooltipEdge::trailing, Qt::LeftToRight, frame,
         {740, 95}},
        {"wider than the frame", {400, 400, 40, 20}, QSize(1000, 30), TooltipEdge::top, Qt::LeftToRight, frame,
         {0, 360}},
        {"no screen: the edge rule alone", {100, 5, 40, 20}, tip, TooltipEdge::top, Qt::LeftToRight, std::nullopt,
         {90, -35}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(tooltipOrigin(c.anchor, c.size, c.edge, c.frame, c.direction), c.origin) << c.what;
}

// A shown window with one button and its tooltip. The scheme is declared before the window, so it
// is destroyed after the window and the button in it.
struct Hovered {
    ColorSchemeWatcher scheme;
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Units"), &window);
    NativeTooltipModifier* tooltip;

    Hovered() {
        tooltip = new NativeTooltipModifier(button, QStringLiteral("Units"), TooltipEdge::top, scheme);
        window.resize(300, 300);
        // The button sits 150 below the window's top, which leaves room for a tip above it.
        button->setGeometry(100, 150, 60, 44);
        window.show();
        QApplication::processEvents();
    }
    // The event is made by hand, so no real pointer has to be over the button. sendEvent delivers
    // it before returning, which lets the tests look at the tooltip straight away.
    void enter() {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &event);
    }
    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(button, &event);
    }
};

TEST(NativeTooltip, ComesWithThePointerAboveTheButtonAndGoesWithIt) {
    Hovered h;
    EXPECT_EQ(h.tooltip->shownWindow(), nullptr);
    h.enter();
    ASSERT_TRUE(h.tooltip->isHovering());
    TooltipWindow* shown = h.tooltip->shownWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->text(), "Units");
    const QRect anchor(h.button->mapToGlobal(QPoint(0, 0)), h.button->size());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so 1 is added to
    // reach the real edge before the gap is counted.
    EXPECT_EQ(shown->geometry().bottom() + 1 + kTooltipGap, anchor.top());
    // Centres are whole pixels, so an odd difference in width can move them by one.
    EXPECT_NEAR(shown->geometry().center().x(), anchor.center().x(), 1);
    // It takes no clicks, no hover and no focus: the button keeps the pointer.
    EXPECT_TRUE(shown->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(shown->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(shown->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(shown->isActiveWindow());
    // One line at full width, 8 points around the text.
    EXPECT_GT(shown->width(), shown->fontMetrics().horizontalAdvance("Units") + 15);
    // The height is exact, 8 above and 8 below the line. The width is only bounded from below:
    // more than 15 beyond the text means at least 16.
    EXPECT_EQ(shown->height(), shown->fontMetrics().height() + 16);

    h.leave();
    EXPECT_FALSE(h.tooltip->isHovering());
    // No events are processed between the leave and this check, so a removal left to a timer or an
    // animation would fail it.
    EXPECT_EQ(h.tooltip->shownWindow(), nullptr) << "removed at once, without a fade";
    h.enter();
    EXPECT_NE(h.tooltip->shownWindow(), nullptr) << "entering again shows it again";
}

TEST(NativeTooltip, ANewTextWhileHoveringReplacesTheShownOne) {
    Hovered h;
    h.enter();
    h.tooltip->setTooltip(QStringLiteral("Grid size and unit"));
    ASSERT_NE(h.tooltip->shownWindow(), nullptr);
    EXPECT_EQ(h.tooltip->shownWindow()->text(), "Grid size and unit");
    // Counting the application's visible top-level windows catches an old tip left on screen
    // beside the new one, which shownWindow() alone would not reveal.
    int tooltips = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "NativeTooltip" && w->isVisible()) ++tooltips;
    EXPECT_EQ(tooltips, 1);
}

TEST(NativeTooltip, ACallerSharingTheFlagHidesIt) {
    Hovered h;
    // Starts as true, so the check below passes only if hoveringChanged really reported false.
    bool reported = true;
    QObject::connect(h.tooltip, &NativeTooltipModifier::hoveringChanged, [&](bool v) { reported = v; });
    h.enter();
    h.tooltip->setHovering(false);
    EXPECT_FALSE(reported);
    EXPECT_EQ(h.tooltip->shownWindow(), nullptr);
}

TEST(NativeTooltip, NothingShowsForAButtonOutsideAShownWindowAndHidingTheButtonRemovesIt) {
    Hovered h;
    h.enter();
    h.button->hide();  // no leave comes for a button that goes away under the pointer
    EXPECT_EQ(h.tooltip->shownWindow(), nullptr);
    h.button->show();
    h.window.hide();
    // The event still reaches the button because it is sent directly; what keeps the tooltip away
    // is that the window is hidden.
    h.enter();
    EXPECT_EQ(h.tooltip->shownWindow(), nullptr);
}

}  // namespace
