// The tip card: what it shows for tips with and without image, title, message and
// actions, in which order, and that closing invalidates the tip for good.
#include "app/shell/tipcard.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds real TipCard widgets from hand-made tips and checks them from outside, by child names,
// geometry and synthetic clicks. The first test goes through tips with parts left out and compares
// what is shown and where; the second follows a click to the action's handler and then the cross
// to TipStore. That store is keyed by the tip's id and outlives the card, so the second test needs
// an id nobody has closed before.
QStringList actionTitles(TipCard const& card) {
    QStringList titles;
    for (QWidget* button : card.actionButtons()) titles << static_cast<QPushButton*>(button)->text();
    return titles;
}

TEST(TipCard, ShowsOnlyWhatTheTipHasInItsOrder) {
    ColorSchemeWatcher scheme;
    struct Case {
        const char* what;
        Tip tip;
    };
    // The handlers are empty because this test only looks at the buttons and never presses them.
    const std::vector<TipAction> two{{"watch", "Watch Video", {}}, {"later", "Later", {}}};
    const Case cases[] = {
        {"everything", {"t", "Extrude", "Pull a region into a body.", "video-tutorial", two}},
        {"no image", {"t", "Extrude", "Pull a region into a body.", std::nullopt, two}},
        {"title only", {"t", "Extrude", std::nullopt, std::nullopt, {}}},
        {"message and one action", {"t", std::nullopt, "Watch it.", "video-tutorial", {two[0]}}},
    };
    for (auto const& c : cases) {
        QWidget window;
        // The window owns the card and deletes it at the end of each pass.
        auto* card = new TipCard(c.tip, scheme, &window);
        window.resize(400, 300);
        card->adjustSize();
        window.show();
        // The layout has placed the children only once the window is shown and its events are
        // handled; geometry read earlier would mean nothing.
        QApplication::processEvents();
        const QRect column = card->textColumn()->geometry();
        EXPECT_EQ(card->imageView() != nullptr, c.tip.image.has_value()) << c.what;
        if (card->imageView()) {
            EXPECT_EQ(card->imageView()->size(), QSize(30, 30)) << c.what;
            // QRect::right() is the last pixel inside, left + width - 1. An image 30 wide at x = 0
            // ends at 29, so the column may start at 30 at the earliest.
            EXPECT_GT(column.left(), card->imageView()->geometry().right()) << c.what;
            EXPECT_EQ(card->imageView()->geometry().top(), column.top()) << c.what;
        } else {
            EXPECT_LT(column.left(), 30) << c.what << ": no gap is kept for an image";
        }
        EXPECT_EQ(card->findChild<QLabel*>("tipTitle") != nullptr, c.tip.title.has_value()) << c.what;
        EXPECT_EQ(card->findChild<QLabel*>("tipMessage") != nullptr, c.tip.message.has_value()) << c.what;
        QStringList expected;
        for (auto const& a : c.tip.actions) expected << a.title;
        EXPECT_EQ(actionTitles(*card), expected) << c.what;
        auto buttons = card->actionButtons();
        // Starts at 1 to compare each button with the one above it; with one button or none there
        // is nothing to compare.
        for (std::size_t i = 1; i < buttons.size(); ++i)
            EXPECT_GT(buttons[i]->geometry().top(), buttons[i - 1]->geometry().bottom()) << c.what;
        // The cross is the trailing item, level with the top of the text.
        EXPECT_GT(card->closeButton()->geometry().left(), column.right()) << c.what;
        EXPECT_EQ(card->closeButton()->geometry().top(), column.top()) << c.what;
    }
}

TEST(TipCard, ActionsRunTheirHandlerAndCloseInvalidatesForGood) {
    ColorSchemeWatcher scheme;
    int watched = 0;
    Tip tip{"tutorial-tip", "Extrude", std::nullopt, "video-tutorial", {{"watch-video", "Watch Video", [&] { ++watched; }}}};
    // Guards the start: an id already invalidated would make the later checks pass without the
    // click.
    EXPECT_FALSE(TipStore::isInvalidated("tutorial-tip"));
    QWidget window;
    auto* card = new TipCard(tip, scheme, &window);
    window.show();
    QTest::mouseClick(card->actionButtons()[0], Qt::LeftButton);
    EXPECT_EQ(watched, 1);
    EXPECT_FALSE(TipStore::isInvalidated("tutorial-tip")) << "what an action does is up to its tip";

    bool closed = false;
    QObject::connect(card, &TipCard::closed, [&] { closed = true; });
    QTest::mouseClick(card->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(TipStore::invalidationReason("tutorial-tip"), TipInvalidationReason::tipClosed);
    // Closing one tip must not spread to other ids.
    EXPECT_FALSE(TipStore::isInvalidated("another-tip"));
}

}  // namespace
