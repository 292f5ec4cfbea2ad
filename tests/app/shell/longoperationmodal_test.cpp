// The long-operation sheet: it comes and goes with the controller's operation,
// shows progress in place, and keeps clicks, keys and shortcuts off the content.
#include "app/shell/longoperationmodal.h"
#include "bridge/control/zephancontrol.h"
#include "tests/support/recordingenginecalls.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the window, which as parent deletes the button and
// the sheet, goes before the scheme, control and engine that the sheet was built on. The sheet is
// created after the button and so lies above it.
struct Sheet {
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    QWidget window;
    QPushButton* underneath = new QPushButton(QStringLiteral("Sketch"), &window);
    LongOperationModalView* sheet = new LongOperationModalView(control, scheme, &window);
    int shows = 0;

    Sheet() {
        window.resize(600, 400);
        underneath->setGeometry(10, 300, 100, 30);
        // A child widget counts as visible only while its window is shown, so without this every
        // visibility check on the sheet would read false.
        window.show();
        QApplication::processEvents();
    }
};

TEST(LongOperationModal, ShowsTheOperationAndItsProgressInPlaceUntilCleared) {
    Sheet s;
    EXPECT_FALSE(s.sheet->isVisible());
    s.control.setLongOperationProgressMessage(QString("10 %"));  // no operation: nothing
    EXPECT_FALSE(s.sheet->isVisible());

    s.control.setLongOperationModal(LongOperationModal{"Export", std::nullopt});
    ASSERT_TRUE(s.sheet->isVisible());
    EXPECT_EQ(s.sheet->geometry(), s.window.rect()) << "it covers the content";
    EXPECT_EQ(s.sheet->titleLabel()->text(), "Export");
    EXPECT_TRUE(s.sheet->spinner()->isVisible());
    EXPECT_TRUE(s.sheet->spinner()->isTurning());
    EXPECT_FALSE(s.sheet->progressLabel()->isVisible());
    const QRect card = s.sheet->card()->geometry();
    EXPECT_GE(card.width(), LongOperationModalView::kMinimumSide);
    EXPECT_GE(card.height(), LongOperationModalView::kMinimumSide);
    // The one pixel of slack absorbs QRect's integer centre: a card 200 wide at x 200 ends at 399
    // and has its centre at 299, while half the window is 300.
    EXPECT_NEAR(card.center().x(), s.window.width() / 2, 1);
    // Title, spinner, text: top to bottom, 20 apart.
    EXPECT_EQ(s.sheet->spinner()->geometry().top() - s.sheet->titleLabel()->geometry().bottom() - 1,
              LongOperationModalView::kSpacing);

    int shown = 0;
    // Counts the Show events of the object it watches; returning false lets each event go on to
    // the widget.
    struct ShowCounter : QObject {
        int& count;
        explicit ShowCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show) ++count;
            return false;
        }
    } counter(shown);
    // Installed once the sheet is already up, so its first showing is not counted and the count
    // stays 0 unless the progress text shows it again.
    s.sheet->installEventFilter(&counter);
    s.control.setLongOperationProgressMessage(QString("Writing bodies"));
    EXPECT_TRUE(s.sheet->progressLabel()->isVisible());
    EXPECT_EQ(s.sheet->progressLabel()->text(), "Writing bodies");
    EXPECT_GT(s.sheet->progressLabel()->geometry().top(), s.sheet->spinner()->geometry().bottom());
    EXPECT_EQ(shown, 0) << "redrawn in place, not shown again";

    s.control.setLongOperationModal(std::nullopt);
    EXPECT_FALSE(s.sheet->isVisible());
    EXPECT_FALSE(s.sheet->spinner()->isTurning());
    s.control.setLongOperationModal(LongOperationModal{"Export", std::nullopt});
    EXPECT_TRUE(s.sheet->isVisible());
    EXPECT_FALSE(s.sheet->progressLabel()->isVisible()) << "the next operation starts without text";
    s.sheet->removeEventFilter(&counter);
}

TEST(LongOperationModal, ClicksKeysAndShortcutsEndOnTheSheet) {
    Sheet s;
    int triggered = 0, clicked = 0;
    auto* close = new QAction(&s.window);
    // An action's shortcut works across its whole window by default, so it would fire with the
    // focus on any widget there, the sheet included.
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    s.window.addAction(close);
    QObject::connect(close, &QAction::triggered, [&] { ++triggered; });
    QObject::connect(s.underneath, &QPushButton::clicked, [&] { ++clicked; });
    // Qt matches window shortcuts only in the active window; otherwise the zero below would prove
    // nothing about the sheet.
    QApplication::setActiveWindow(&s.window);

    s.control.setLongOperationModal(LongOperationModal{"Export", std::nullopt});
    ASSERT_TRUE(s.sheet->hasFocus());
    QTest::keyClick(s.sheet, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(s.sheet, Qt::Key_Escape);
    // The button's geometry is in the window's coordinates, so its centre, (59, 314), serves as
    // the position unchanged.
    QTest::mouseClick(&s.window, Qt::LeftButton, {}, s.underneath->geometry().center());
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(clicked, 0);
    EXPECT_TRUE(s.sheet->isVisible()) << "only the controller ends it";

    // With the sheet gone the shortcut and the button each answer exactly once, which shows that
    // both were connected while the counts stayed at zero.
    s.control.setLongOperationModal(std::nullopt);
    s.underneath->setFocus();
    QTest::keyClick(s.underneath, Qt::Key_W, Qt::ControlModifier);
    QTest::mouseClick(s.underneath, Qt::LeftButton);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(clicked, 1);
}

}  // namespace
