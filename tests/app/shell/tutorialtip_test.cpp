// The tutorial tip over the open project's view and the video sheet over the
// window: the tip shows while a tutorial is offered, opens the sheet, and once
// closed or used never shows again; the sheet comes and goes with the
// controller's request, a new one each time, playing what is offered then.
#include "app/services/roundedbutton.h"
#include "app/services/videotutorialview.h"
#include "app/shell/contentview.h"
#include "app/shell/mainwindow.h"
#include "app/shell/tipcard.h"
#include "app/shell/tutorialtipview.h"
#include "app/shell/videotutorialpresenter.h"
#include "bridge/control/commandtable.h"
#include "tests/app/services/shots.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the tutorial tip and the video sheet through ZephanControl, the state they share:
// setTutorialVideo offers a video, and setIsPresentingVideoTutorials asks for the sheet.
// TutorialTip hosts a ContentView and looks at the card in its corner, while VideoSheet hosts a
// whole MainWindow and looks at the sheet over it. Using or closing the tip is recorded in
// TipStore under one identity for all tutorials, so the stored tips are cleared around each
// TutorialTip test. Sheet checks follow a turn of the event loop.
TutorialItemTip tipFor(const char* title, const char* url = "http://127.0.0.1:9/video.mp4") {
    return TutorialItemTip{TutorialfeedItem{title, QStringLiteral("Learn %1").arg(QLatin1String(title)), QUrl(url),
                                            "Extrude", std::nullopt}};
}

// The content is declared last and so destroyed first, while the engine, control and colour scheme
// it refers to are still alive.
struct TutorialTip : testing::Test {
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    std::unique_ptr<ContentView> content;

    void SetUp() override {
        // QSettings persists between runs. A tip retired by an earlier test would otherwise stay
        // hidden here, so the record is cleared before the view is built.
        QSettings().remove(QStringLiteral("tips"));
        content = std::make_unique<ContentView>(engine, control, scheme, ViewFactory{});
        content->resize(1000, 700);
        content->show();
        QApplication::processEvents();
    }
    void TearDown() override { QSettings().remove(QStringLiteral("tips")); }
    TutorialTipView* tipView() const { return content->findChild<TutorialTipView*>(); }
};

TEST_F(TutorialTip, ShowsWhileATutorialIsOfferedInTheTopTrailingCorner) {
    ASSERT_NE(tipView(), nullptr);
    EXPECT_FALSE(tipView()->isVisible());

    control.setTutorialVideo(tipFor("Extrude"));
    // No events are processed in between: the view reacts to the control's change directly.
    ASSERT_TRUE(tipView()->isVisible());
    TipCard* card = tipView()->card();
    EXPECT_EQ(card->findChild<QLabel*>("tipTitle")->text(), "Extrude");
    EXPECT_EQ(card->findChild<QLabel*>("tipMessage")->text(), "Learn Extrude");
    ASSERT_EQ(card->actionButtons().size(), 1u);
    EXPECT_EQ(static_cast<QPushButton*>(card->actionButtons()[0])->text(), "Watch Video");
    EXPECT_EQ(card->actionButtons()[0]->objectName(), "watch-wideo");
    const QRect placed = tipView()->geometry();
    EXPECT_EQ(placed.top(), TutorialTipView::kMargin);
    // QRect::right() is the last pixel inside, hence the 1. In a content 1000 wide the last column
    // is 999, and the gap is 999 less the tip's right edge.
    EXPECT_EQ(content->width() - 1 - placed.right(), TutorialTipView::kMargin);
    EXPECT_GE(placed.height(), card->sizeHint().height());
    saveShot(content.get(), "tutorial-tip");

    content->resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(content->width() - 1 - tipView()->geometry().right(), TutorialTipView::kMargin) << "follows the area";

    control.setTutorialVideo(tipFor("Sketch"));
    // The card is looked up again instead of using the earlier pointer, so the check holds whether
    // the view updates its card or builds another.
    EXPECT_EQ(tipView()->card()->findChild<QLabel*>("tipTitle")->text(), "Sketch");
    control.setTutorialVideo(std::nullopt);
    EXPECT_FALSE(tipView()->isVisible());
}

TEST_F(TutorialTip, WatchingOpensTheSheetAndRetiresEveryTutorialTip) {
    control.setTutorialVideo(tipFor("Extrude"));
    // One click has three results: the sheet is requested, the tip hides, and the store notes
    // actionPerformed. A plain TipCard leaves its tip valid after an action, so the retiring comes
    // from the tutorial tip itself.
    QTest::mouseClick(tipView()->card()->actionButtons()[0], Qt::LeftButton);
    EXPECT_TRUE(control.isPresentingVideoTutorials());
    EXPECT_FALSE(tipView()->isVisible());
    EXPECT_EQ(TipStore::invalidationReason(TutorialItemTip::kIdentity), TipInvalidationReason::actionPerformed);

    // The identity does not depend on the title, so retiring the Extrude tip also silences Sketch.
    control.setTutorialVideo(tipFor("Sketch"));
    EXPECT_FALSE(tipView()->isVisible()) << "another tutorial's tip stays away";
    // A later view of a later run stays away too: the store keeps it.
    ContentView again(engine, control, scheme, ViewFactory{});
    // The control still offers Sketch here, so only the stored record can keep the tip of this new
    // view hidden.
    again.show();
    EXPECT_FALSE(again.findChild<TutorialTipView*>()->isVisible());
}

TEST_F(TutorialTip, ClosingRetiresEveryTutorialTipWithoutOpeningTheSheet) {
    control.setTutorialVideo(tipFor("Extrude"));
    QTest::mouseClick(tipView()->card()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(tipView()->isVisible());
    EXPECT_FALSE(control.isPresentingVideoTutorials());
    // The reason tells a dismissal from a viewing, though both keep the tip away for good.
    EXPECT_EQ(TipStore::invalidationReason(TutorialItemTip::kIdentity), TipInvalidationReason::tipClosed);
    control.setTutorialVideo(tipFor("Sketch"));
    EXPECT_FALSE(tipView()->isVisible());
}

struct VideoSheet : testing::Test {
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    std::unique_ptr<MainWindow> window;

    void SetUp() override {
        MainViewContainer::Parts parts;
        // A plain QWidget takes the place of the main view, so the window comes up without the
        // real one.
        parts.makeView = [](QWidget* parent) { return new QWidget(parent); };
        window = std::make_unique<MainWindow>(engine, control, scheme, std::move(parts));
        window->show();
        QApplication::processEvents();
    }
    // Asks the presenter anew each time, since the sheet is replaced on every request; null while
    // none is up.
    VideoTutorialView* sheet() const { return window->videoTutorials()->sheet(); }
};

TEST_F(VideoSheet, TheSheetFollowsTheRequestWithANewPlayerEachTime) {
    EXPECT_EQ(sheet(), nullptr);
    // The video is offered before the sheet is requested, so the player has a source when it is
    // made.
    control.setTutorialVideo(tipFor("Extrude", "http://127.0.0.1:9/extrude.mp4"));
    control.setIsPresentingVideoTutorials(true);
    QApplication::processEvents();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_EQ(sheet()->parentWidget(), window.get());
    ASSERT_NE(sheet()->player(), nullptr);
    EXPECT_EQ(sheet()->player()->source(), QUrl("http://127.0.0.1:9/extrude.mp4"));
    // Runs only when the variable names a folder for pictures; an ordinary run skips the wait and
    // the grab.
    if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS")) {
        // From the screen: the video surface is a window of its own that a widget grab misses.
        QTest::qWait(300);
        sheet()->screen()->grabWindow(sheet()->winId()).save(qEnvironmentVariable("MORVEL_TEST_SHOTS") +
                                                             "/video-sheet-screen.png");
    }
    // A QPointer turns null when its object is destroyed, so it can be asked after the sheet has
    // gone, where a raw pointer would dangle.
    QPointer<QMediaPlayer> first = sheet()->player();

    QTest::mouseClick(sheet()->closeButton(), Qt::LeftButton);
    QApplication::processEvents();
    // The cross also has to take the request back in the control; a flag left true would make the
    // next request no change.
    EXPECT_FALSE(control.isPresentingVideoTutorials());
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(first.isNull()) << "the player goes with its sheet";

    // No video is set again: the one offered before is still there, and the request alone brings a
    // new sheet and player.
    control.setIsPresentingVideoTutorials(true);
    QApplication::processEvents();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_NE(sheet()->player(), nullptr);

    // Withdrawing the request closes the sheet.
    control.setIsPresentingVideoTutorials(false);
    QApplication::processEvents();
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(VideoSheet, GettingStartedPlaysTheGettingStartedVideoOverTheToolsOwn) {
    auto item = [](const char* title, const char* mode, const char* url) {
        DownloadedAppfeedItem i;
        i.title = title;
        i.mode = mode;
        i.tutorialurl = QUrl(url);
        return i;
    };
    // Two feed items told apart by mode: the Extrude one is offered for the tool, the Default one
    // is the getting-started video.
    control.appfeedManager().apply({item("Extrude", "Extrude", "http://127.0.0.1:9/extrude.mp4"),
                                    item("Start", "Default", "http://127.0.0.1:9/start.mp4")});
    // Mode 2 brings up the Extrude item, so a tool's own video is on offer before the command has
    // to override it.
    control.setInputMode(2);
    ASSERT_TRUE(control.tutorialVideo());
    EXPECT_EQ(control.tutorialVideo()->title(), "Extrude");

    // The action is called straight from the command table, without a button, and must both swap
    // the offered video and request the sheet.
    ZPCommand::command(ZPCommandKey::GettingStarted).action(control);
    QApplication::processEvents();
    ASSERT_NE(sheet(), nullptr);
    ASSERT_NE(sheet()->player(), nullptr);
    EXPECT_EQ(sheet()->player()->source(), QUrl("http://127.0.0.1:9/start.mp4"));
    // Dismisses the sheet by the dialog's own way out instead of the cross, so that the next
    // command has to open a new one.
    sheet()->reject();
    QApplication::processEvents();

    // The Tutorials command plays whatever is offered now: still the getting-started video.
    ZPCommand::command(ZPCommandKey::VideoTutorial).action(control);
    QApplication::processEvents();
    ASSERT_NE(sheet(), nullptr);
    // The input mode is still 2, yet the Extrude video has not come back: the choice made by
    // GettingStarted outlasts its sheet.
    EXPECT_EQ(sheet()->player()->source(), QUrl("http://127.0.0.1:9/start.mp4"));
}

}  // namespace
