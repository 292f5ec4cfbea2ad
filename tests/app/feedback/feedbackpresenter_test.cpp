// The feedback sheet in the window: the Help menu's entry, the browser's
// Feedback button and the main view's "Submit Feedback" each present a fresh,
// empty sheet over what the window shows; closing it sets the request back, and
// taking the request back closes it.
#include "app/commands/appcommands.h"
#include "app/feedback/feedbackpresenter.h"
#include "app/feedback/feedbackview.h"
#include "app/feedback/feedbackviewform.h"
#include "app/feedback/feedbackviewmodel.h"
#include "app/projects/projectpickerbrowser.h"
#include "app/shell/mainwindow.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The whole screen, window and sheet together, for a person to look at; only on a
// real display and when MORVEL_TEST_SHOTS names a folder.
void screenShot(QString const& name) {
    if (qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS") || QGuiApplication::platformName() == "offscreen") return;
    // Lets the event loop run for a moment, so the sheet is painted before the screen is grabbed.
    QTest::qWait(200);
    QDir().mkpath(qEnvironmentVariable("MORVEL_TEST_SHOTS"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/" + name +
                                                         ".png");
}

// A complete main window over a recording engine. The 3D view is replaced by a plain widget, while
// the project browser is the real one, because its button is under test.
class FeedbackPresenterTest : public ::testing::Test {
protected:
    FeedbackPresenterTest() {
        // Fixes the colours, so the result doesn't follow the system's setting.
        scheme.setOverride(ColorScheme::Light);
        MainViewContainer::Parts parts;
        parts.makeView = [](QWidget* parent) { return new QWidget(parent); };
        parts.makeBrowser = [this](QWidget* parent) {
            return new ProjectPickerBrowser(engine, control, ProjectPickerBrowser::Places{}, parent);
        };
        window = std::make_unique<MainWindow>(engine, control, scheme, std::move(parts));
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }
    // Null while no sheet is presented. It is asked for anew each time, because every presentation
    // makes another sheet and an old pointer would dangle.
    FeedbackView* sheet() const { return window->feedback()->view(); }
    bool sheetShown() const { return sheet() && sheet()->isVisible(); }
    void openProject() {
        // Dismissing the picker is what brings up the main view; events are processed so that the
        // window has followed before a test looks for it.
        control.setIsProjectPickerPresented(false);
        QApplication::processEvents();
    }

    // The window is declared last and so destroyed first, while the engine, controller and scheme
    // it was given still exist.
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    std::unique_ptr<MainWindow> window;
};

TEST_F(FeedbackPresenterTest, TheBrowsersButtonPresentsTheSheetAndCancelSetsTheRequestBack) {
    auto* browser = qobject_cast<ProjectPickerBrowser*>(window->container()->browser());
    ASSERT_TRUE(browser);
    QToolButton* button = browser->feedbackButton();
    EXPECT_EQ(button->toolTip(), "Send Feedback");
    EXPECT_EQ(button->text(), "") << "icon only";
    EXPECT_FALSE(button->icon().isNull());
    button->click();
    // The click is handled before it returns, so both the request flag and the sheet can be
    // checked at once.
    EXPECT_TRUE(control.isPresentingFeedback());
    ASSERT_TRUE(sheetShown());
    EXPECT_EQ(sheet()->parentWidget(), window.get());
    EXPECT_TRUE(browser->isVisible()) << "the sheet comes over the browser";
    screenShot("feedback-over-browser");
    sheet()->form()->cancelButton()->click();
    // The sheet is looked up again only after events have run, since closing may finish in the
    // event loop.
    QApplication::processEvents();
    EXPECT_FALSE(control.isPresentingFeedback());
    EXPECT_FALSE(sheet());
}

TEST_F(FeedbackPresenterTest, TheMainViewsButtonPresentsAFreshSheetEachTime) {
    openProject();
    ASSERT_TRUE(window->container()->mainView());
    auto* button = window->container()->mainView()->findChild<QToolButton*>("submitFeedback");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "Submit Feedback");
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << "title and icon";
    EXPECT_FALSE(button->icon().isNull());
    screenShot("feedback-main-view-toolbar");
    button->click();
    ASSERT_TRUE(sheetShown());
    QTest::keyClicks(sheet()->form()->titleField(), "Export fails");
    screenShot("feedback-over-main-view");
    // Together with the typed title this leaves something in the sheet that would show up in the
    // next one if any of it were kept.
    sheet()->form()->typePicker()->setCurrentIndex(3);
    // Escape pressed inside a text field has to close the sheet as Cancel does, and must reset the
    // request too; otherwise the next click would find it already set.
    QTest::keyClick(sheet()->form()->titleField(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(control.isPresentingFeedback());

    button->click();
    ASSERT_TRUE(sheetShown());
    EXPECT_EQ(sheet()->viewModel().feedback(), FeedbackModel{}) << "nothing typed before is kept";
    EXPECT_EQ(sheet()->form()->titleField()->text(), "");
    EXPECT_EQ(sheet()->form()->typePicker()->currentText(), "Other");
}

TEST_F(FeedbackPresenterTest, TheHelpMenusEntryOpensTheSheetAndTakingTheRequestBackClosesIt) {
    // The order matters: the window starts with the browser, and opening a project isn't undone.
    // The second pass also relies on the first having closed its sheet.
    for (bool projectOpen : {false, true}) {
        if (projectOpen) openProject();
        CommandEntry* entry = window->commands()->entry(ZPCommandKey::Feedback);
        ASSERT_TRUE(entry);
        entry->trigger();
        ASSERT_TRUE(sheetShown()) << projectOpen;
        // A second request while it is up makes no second sheet.
        FeedbackView* first = sheet();
        control.setIsPresentingFeedback(true);
        EXPECT_EQ(sheet(), first);
        // The reverse of Cancel: here the flag is cleared from outside and the sheet has to
        // follow.
        control.setIsPresentingFeedback(false);
        QApplication::processEvents();
        EXPECT_FALSE(sheetShown());
    }
}

}  // namespace
