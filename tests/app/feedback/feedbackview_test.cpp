// The feedback sheet over a local server: its texts and rows in order, typing
// into the report, the outcome alert for an empty title, a success and a
// server's message, the submit button while loading, Return and Escape, and
// sending again after a failure. Pictures go to MORVEL_TEST_SHOTS when set.
#include "app/feedback/feedbackview.h"
#include "app/feedback/feedbackviewform.h"
#include "app/feedback/feedbackviewmodel.h"
#include "bridge/control/zephancontrol.h"
#include "tests/app/feedback/printfeedbackstate.h"
#include "tests/app/services/shots.h"
#include "tests/support/localhttpserver.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using zp::test::CannedReply;

// Drives the feedback sheet with simulated keys and clicks while a local HTTP server held by the
// fixture plays the other end. The fixture opens one sheet over a plain window, and the tests read
// the outcome from the form's widgets, the alert and the view model's state. Answers arrive while
// waitUntil turns the event loop; it returns the condition's last value, so a timeout is a false
// result and not a hang. Replies are queued on the server before the submission that should
// receive them. The last test does without the fixture, since it needs a service with no address.
bool waitUntil(std::function<bool()> const& done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The sheet is created with window as its parent, and members are destroyed in reverse order, so
// it goes while control, engine and server still exist. view is a QPointer and turns null if the
// sheet is deleted earlier.
class FeedbackViewTest : public ::testing::Test {
protected:
    FeedbackViewTest() {
        window.resize(900, 800);
        window.show();
        FeedbackService service;
        service.api = server.url("/");
        service.serviceToken = "configured-token";
        service.revision = "- x";
        // A fixed description keeps the device part of the body the same from one submission to
        // the next.
        service.deviceDescription = [] { return QJsonObject{{"osName", "Linux"}}; };
        view = new FeedbackView(control, service, &window);
        view->open();
        QApplication::processEvents();
    }
    FeedbackViewForm& form() { return *view->form(); }
    // Checks the sheet, then its alert, before asking for visibility, so a sheet or alert that is
    // gone gives false and not a crash.
    bool alertShown() { return view && view->alert() && view->alert()->isVisible(); }
    // The assertion returns from this helper alone and not from the calling test. Events are
    // processed after the click so that what follows from closing the alert has happened when the
    // caller looks.
    void pressOk() {
        ASSERT_TRUE(alertShown());
        view->alert()->findChild<QPushButton*>("feedbackAlertOk")->click();
        QApplication::processEvents();
    }

    zp::test::LocalHttpServer server;
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    QWidget window;
    QPointer<FeedbackView> view;
};

TEST_F(FeedbackViewTest, TheEmptyFormShowsItsRowsInOrder) {
    EXPECT_EQ(view->windowTitle(), "Feedback");
    EXPECT_EQ(view->minimumSize(), QSize(400, 300));
    QStringList headers;
    // Whole lists are compared here and below, so an extra, missing or reordered entry fails. The
    // group in the middle has an empty title.
    for (auto* box : view->findChildren<QGroupBox*>()) headers << box->title();
    EXPECT_EQ(headers, (QStringList{"Feedback", "", "Description"}));
    QStringList texts;
    for (auto* label : view->findChildren<QLabel*>()) texts << label->text();
    EXPECT_EQ(texts, (QStringList{"Please enter your email address so we can respond to you.",
                                  "Provide a clear and descriptive title for your feedback.",
                                  "Example: Unable to export STEP files", "Issue type",
                                  "Please describe the issue and what steps we can take to reproduce it",
                                  "Please include:\n- A clear description of the problem\n"
                                  "- Step-by-step instructions to reproduce the issue (if possible)\n"
                                  "- The result you expected\n- The result you actually observed"}));
    QStringList kinds;
    for (int i = 0; i < form().typePicker()->count(); ++i) kinds << form().typePicker()->itemText(i);
    EXPECT_EQ(kinds, (QStringList{"Other", "Unexpected Behavior", "Application Crash", "Application is Slow",
                                  "Suggestion"}));
    EXPECT_EQ(form().typePicker()->currentText(), "Other");
    EXPECT_TRUE(form().emailField()->text().isEmpty());
    EXPECT_TRUE(form().titleField()->text().isEmpty());
    EXPECT_EQ(form().descriptionEditor()->height(), 150);
    EXPECT_EQ(form().cancelButton()->text(), "Cancel");
    EXPECT_EQ(form().submitButton()->text(), "Submit Feedback");
    EXPECT_TRUE(form().submitButton()->isEnabled());
    EXPECT_TRUE(form().submitButton()->isDefault()) << "Return submits";
    EXPECT_FALSE(alertShown());
    saveShot(view, "feedback-empty");
}

TEST_F(FeedbackViewTest, WhatIsTypedGoesIntoTheReport) {
    QTest::keyClicks(form().emailField(), "me@example.test");
    QTest::keyClicks(form().titleField(), "Export fails");
    // Two steps down from Other, raw value 0, pass Unexpected Behavior and stop at Application
    // Crash, raw value 2.
    QTest::keyClick(form().typePicker(), Qt::Key_Down);
    QTest::keyClick(form().typePicker(), Qt::Key_Down);
    QTest::keyClicks(form().descriptionEditor(), "1. File > Export");
    // In the multi-line editor Return adds a line break and does not press the default button.
    QTest::keyClick(form().descriptionEditor(), Qt::Key_Return);
    QTest::keyClicks(form().descriptionEditor(), "2. STEP");
    // Nothing has been submitted, so these values must have reached the view model while they were
    // typed.
    const FeedbackModel& report = view->viewModel().feedback();
    EXPECT_EQ(report.email, "me@example.test");
    EXPECT_EQ(report.title, "Export fails");
    EXPECT_EQ(report.feedbackType, FeedbackType::crash);
    EXPECT_EQ(report.description, "1. File > Export\n2. STEP");
    saveShot(view, "feedback-filled");
}

TEST_F(FeedbackViewTest, AnEmptyTitleIsReportedAndOkLeavesEverythingAsTyped) {
    QTest::keyClicks(form().emailField(), "me@example.test");
    QTest::keyClicks(form().descriptionEditor(), "Steps");
    form().submitButton()->click();
    // The title is checked before anything is sent, so the alert is there when click returns and
    // no wait is needed.
    ASSERT_TRUE(alertShown());
    EXPECT_EQ(view->alert()->text(), "Feedback");
    EXPECT_EQ(view->alert()->informativeText(), "Please enter a title");
    pressOk();
    EXPECT_FALSE(alertShown());
    ASSERT_TRUE(view && view->isVisible()) << "the sheet stays";
    EXPECT_EQ(view->viewModel().state(), FeedbackState::idle());
    EXPECT_EQ(form().emailField()->text(), "me@example.test");
    EXPECT_EQ(form().descriptionEditor()->toPlainText(), "Steps");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FeedbackViewTest, WhileLoadingTheButtonWaitsAndASuccessClosesTheSheetOnOk) {
    server.reply({201, ""});
    QTest::keyClicks(form().titleField(), "Export fails");
    QTest::keyClick(form().titleField(), Qt::Key_Return);
    // Looked at straight after the key, before the event loop is turned for the answer, so the
    // sheet is still loading.
    EXPECT_EQ(form().submitButton()->text(), "Submitting...");
    EXPECT_FALSE(form().submitButton()->isEnabled());
    QTest::keyClick(form().titleField(), Qt::Key_Return);  // does nothing while loading
    ASSERT_TRUE(waitUntil([&] { return alertShown(); }));
    // Return was pressed twice, yet one request arrived.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(view->alert()->informativeText(), "Feedback submitted successfully!");
    EXPECT_EQ(form().submitButton()->text(), "Submit Feedback");
    EXPECT_TRUE(form().submitButton()->isEnabled());
    saveShot(view->alert(), "feedback-alert");
    pressOk();
    EXPECT_FALSE(view->isVisible()) << "the sheet closes";
    EXPECT_EQ(view->result(), QDialog::Accepted);
}

TEST_F(FeedbackViewTest, EscapeWhileLoadingClosesTheSheetWithoutAnAlert) {
    QTest::keyClicks(form().titleField(), "Export fails");
    form().submitButton()->click();
    ASSERT_EQ(view->viewModel().state(), FeedbackState::loading());
    // A spy counts just the signals sent after it is made, so it must be in place before Escape.
    QSignalSpy closed(view.data(), &QDialog::rejected);
    QTest::keyClick(form().titleField(), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(view->isVisible());
    // Whatever the server does with the report, nothing more is shown.
    waitUntil([&] { return !server.requests().isEmpty(); }, 500);
    // The wait above may end without a request, as closing can stop the submission before it
    // leaves; its result is therefore ignored. This pause gives a late answer time to arrive and
    // do its work, if it could.
    QTest::qWait(50);
    EXPECT_EQ(view->viewModel().state(), FeedbackState::idle());
    EXPECT_FALSE(alertShown());
}

TEST_F(FeedbackViewTest, AServersMessageIsShownAsWrittenAndOkThenSubmitSendsTheSameAgain) {
    // The replies are used in order: the first submission is refused with 422, the second accepted
    // with 201.
    server.reply({422, R"({"message":"<b>Titel</b> zu lang"})"});
    server.reply({201, ""});
    QTest::keyClicks(form().titleField(), "Export fails");
    QTest::keyClicks(form().descriptionEditor(), "a/b");
    form().submitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return alertShown(); }));
    EXPECT_EQ(view->alert()->informativeText(), "<b>Titel</b> zu lang");
    // This is the object name Qt gives the label of a message box's informative text. The format
    // matters because a label's default, Qt::AutoText, would detect the tags and draw the word in
    // bold.
    auto* message = view->alert()->findChild<QLabel*>("qt_msgbox_informativelabel");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->textFormat(), Qt::PlainText) << "never read as markup";
    pressOk();
    ASSERT_TRUE(view && view->isVisible());
    EXPECT_EQ(form().submitButton()->text(), "Submit Feedback");

    // Nothing is edited between the two submissions, so their bodies must match byte for byte.
    form().submitButton()->click();
    ASSERT_TRUE(waitUntil([&] { return alertShown(); }));
    EXPECT_EQ(view->alert()->informativeText(), "Feedback submitted successfully!");
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].body, server.requests()[1].body);
    EXPECT_TRUE(server.requests()[0].body.contains(R"("a\/b")"));
}

}  // namespace

// The locals follow the fixture's order: window is declared after engine and control, so it is
// destroyed before them and takes the sheet along.
TEST(FeedbackViewWithoutServer, TheFormSaysItCannotSendAndOffersNoSubmit) {
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    QWidget window;
    window.resize(900, 800);
    window.show();
    FeedbackService service;  // no API address in this build
    service.deviceDescription = [] { return QJsonObject{}; };
    auto* view = new FeedbackView(control, service, &window);
    view->open();
    QApplication::processEvents();
    auto* unavailable = view->findChild<QLabel*>("feedbackUnavailable");
    ASSERT_NE(unavailable, nullptr);
    EXPECT_TRUE(unavailable->isVisible());
    EXPECT_EQ(unavailable->text(), "Feedback cannot be sent from this build.");
    EXPECT_FALSE(view->form()->submitButton()->isEnabled());
    // Typing a title rules out the empty title as the reason why nothing is submitted.
    QTest::keyClicks(view->form()->titleField(), "Export fails");
    // Return reaches the dialog by another way than a click on the button, so it is tried besides
    // checking that the button is disabled.
    QTest::keyClick(view->form()->titleField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(view->viewModel().state(), FeedbackState::idle()) << "Return submits nothing either";
    saveShot(view, "feedback-unavailable");
}
