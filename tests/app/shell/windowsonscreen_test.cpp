// The program's other windows inside the screen: shrunk and centred when larger than
// it, moved inside when past an edge, again when they grow later, centred when nothing
// placed them; never below their least size; the main window and popups are left to themselves.
#include "app/shell/windowsonscreen.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests show real widgets while a WindowsOnScreen built on the main window is alive, let
// events run, and compare the resulting frames with the primary screen's available area. A
// rectangle is turned into text only so that a failed expectation can print it.
std::string text(QRect r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The main widget stands before the keeper, which is built from it, and so is destroyed after it.
class WindowsOnScreenTest : public ::testing::Test {
protected:
    // Moves and resizes may take effect only once events are handled, so geometry is read after
    // the event loop has run for 50 ms.
    void settle() { QTest::qWait(50); }
    QWidget main;
    WindowsOnScreen keeper{main};
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
};

TEST_F(WindowsOnScreenTest, AWindowLargerThanTheScreenIsShrunkToItAndCentred) {
    struct Case {
        const char* what;
        QSize size;
    };
    const QSize room = screen.size();
    for (const Case& c : {Case{"too wide", QSize(room.width() + 300, 200)},
                          Case{"too high", QSize(300, room.height() + 100)}, Case{"both", room * 2}}) {
        SCOPED_TRACE(c.what);
        // The dialog has a parent but lives on the stack; it goes at the end of each round, before
        // the main widget could delete it as a child.
        QDialog dialog(&main);
        dialog.resize(c.size);
        dialog.show();
        settle();
        const QSize frame = dialog.frameGeometry().size() - dialog.size();
        // The frame's share comes off the room first, then each axis is limited by itself: with a
        // room of 1000x700 and no frame, 1300x200 becomes 1000x200.
        EXPECT_EQ(dialog.size(), c.size.boundedTo(room - frame));
        EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << text(dialog.frameGeometry());
        EXPECT_EQ(dialog.frameGeometry().center(), screen.center());
    }
}

TEST_F(WindowsOnScreenTest, AWindowNothingPlacedOpensAtTheScreensMiddle) {
    QWidget window(&main, Qt::Window);
    window.resize(300, 200);
    window.show();
    settle();
    EXPECT_EQ(window.size(), QSize(300, 200));
    EXPECT_EQ(window.frameGeometry().center(), screen.center());
}

TEST_F(WindowsOnScreenTest, AWindowPastAnEdgeComesInsideAtItsSizeAndAGrownOneShrinksAgain) {
    QWidget window(&main, Qt::Window);
    // QRect::right() is the last column inside, so 101 of the 300 columns and 51 of the 200 rows
    // start out on the screen.
    window.setGeometry(QRect(screen.right() - 100, screen.bottom() - 50, 300, 200));
    window.show();
    settle();
    EXPECT_EQ(window.size(), QSize(300, 200));
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << text(window.frameGeometry());

    // The window is already shown and placed, so this checks the reaction to a later resize.
    window.resize(screen.size() + QSize(50, 50));
    settle();
    EXPECT_EQ(window.frameGeometry().size(), screen.size());
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << text(window.frameGeometry());
}

TEST_F(WindowsOnScreenTest, ALeastSizeLargerThanTheScreenWinsAtItsTopLeft) {
    QDialog dialog(&main);
    dialog.setMinimumSize(screen.size() + QSize(40, 30));
    dialog.show();
    settle();
    // The least size exceeds the screen by 40x30, so the frame cannot fit; the top left corner is
    // what stays in view.
    EXPECT_EQ(dialog.size(), dialog.minimumSize());
    EXPECT_EQ(dialog.frameGeometry().topLeft(), screen.topLeft());
}

TEST_F(WindowsOnScreenTest, TheMainWindowAndPopupsAreLeftAsTheyAre) {
    // The rectangle ends 199 pixels past the right edge, so any correction would change the
    // geometry compared below.
    const QRect past(screen.right() - 100, screen.top() + 10, 300, 200);
    main.setGeometry(past);
    main.show();
    QWidget popup(&main, Qt::Popup);
    popup.setGeometry(past.translated(0, 50));
    popup.show();
    settle();
    EXPECT_EQ(main.geometry(), past);
    EXPECT_EQ(popup.geometry(), past.translated(0, 50));
    popup.hide();
}

}  // namespace
