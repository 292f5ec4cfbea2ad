// The assembled interface before any project is open (no GL view is made yet).
#include "app/commands/appcommands.h"
#include "app/commands/commandentry.h"
#include "app/services/checkforupdatesview.h"
#include "app/services/crashreporter.h"
#include "app/services/updatepresenter.h"
#include "app/services/memorykeychainstore.h"
#include "app/services/settingswindow.h"
#include "app/shell/morvelapp.h"
#include "app/projects/projectpickerbrowser.h"
#include "app/projects/tutorialsstrip.h"
#include "app/projects/welcomeview.h"
#include "tests/support/localhttpserver.h"
#include "tests/support/recordingenginecalls.h"
#include "tests/support/waitfor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// The window's appearance is the turning point here: contentHasAppeared() is false on a freshly
// built MorvelApp and turns true only after show() and a round of events.
TEST(MorvelApp, ShowsTheBrowserNamesTheUserAndReleasesHeldFiles) {
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, std::nullopt);
    EXPECT_FALSE(morvel.router().contentHasAppeared());
    // The capture covers only show() and the events after it, so a user line printed during
    // construction would not be found.
    testing::internal::CaptureStdout();
    morvel.window().show();
    QApplication::processEvents();
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string line = "UserID " + morvel.control().userId().userId().toStdString() + "\n";
    EXPECT_NE(printed.find(line), std::string::npos) << printed;
    // find() and rfind() give the same position when the line occurs exactly once. They also agree
    // when it is absent, both being npos, which is why presence is checked first.
    EXPECT_EQ(printed.find(line), printed.rfind(line));  // once per appearance
    EXPECT_TRUE(morvel.router().contentHasAppeared());
    EXPECT_TRUE(morvel.window().container()->browser()->isVisible());
    // The recorder exists before the program is built, so this one call is the total for
    // construction and appearance together.
    EXPECT_EQ(engine.callsStartingWith("setConfiguration").size(), 1u);
}

TEST(MorvelApp, TheFeedAndTheChannelComeFromTheOnlineSettings) {
    zp::test::LocalHttpServer server;
    // One item in the reply is what makes the strip hold exactly one card at the end of the test.
    server.reply({200, R"({"items":[{"id":"n1","title":"News","summary":"s","url":"https://news.test/1",)"
                       R"("image":"http://127.0.0.1:9/n1.png","date":"2024-01-02T03:04:05Z","blog":true}]})"});
    const QByteArray feed = server.url().toEncoded();
    // The last argument 1 replaces a value already in the environment, so the test does not depend
    // on the shell it was started from.
    setenv("MORVEL_FEED_URL", feed.constData(), 1);
    setenv("MORVEL_VIDEO_CHANNEL_URL", "https://videos.test/morvel", 1);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(data);
    QDir().mkpath(documents);
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, std::nullopt);
    // The variables go away before the window is shown, yet the fetch must still reach the server:
    // both addresses have to be read while MorvelApp is being built. Clearing them here also keeps
    // them from later tests.
    unsetenv("MORVEL_FEED_URL");
    unsetenv("MORVEL_VIDEO_CHANNEL_URL");
    // The spy is connected before show(), so it sees a fetch set off by the appearance.
    QSignalSpy fetched(&morvel.control().appfeedManager(), &AppfeedManager::fetchEnded);
    morvel.window().show();
    ASSERT_TRUE(fetched.wait(5000));
    // The cache is the program's own: it stays out of the user's Documents.
    EXPECT_EQ(morvel.control().appfeedManager().saveFile(), data + "/appfeed.json");
    EXPECT_TRUE(QFile::exists(data + "/appfeed.json"));
    // This looks at the whole folder, so it needs Documents to be empty when the test starts. A
    // file left there by anything else fails it too.
    EXPECT_TRUE(QDir(documents).isEmpty());
    auto* browser = qobject_cast<ProjectPickerBrowser*>(morvel.window().container()->browser());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->tutorialsStrip()->cards().size(), 1u);
    ASSERT_NE(browser->welcome(), nullptr);
    EXPECT_TRUE(browser->welcome()->findChild<QPushButton*>("videoChannel")->isEnabled());
}

// How far a stretch of the bar, across its middle, stands out from the window behind it.
double standingOut(QImage const& bar, QRect stretch, QColor behind) {
    // Averages the grey difference between the bar and the window colour over one column of
    // pixels, the stretch's horizontal middle. Differences of 10, 20 and 30 over three rows give
    // 20.
    double sum = 0;
    int count = 0;
    const int across = stretch.center().x();
    // QRect::bottom() is the last row inside the rectangle, so <= is right: top 10 with height 4
    // reads rows 10 to 13.
    for (int y = stretch.top(); y <= stretch.bottom(); ++y, ++count)
        sum += std::abs(qGray(bar.pixel(across, y)) - qGray(behind.rgb()));
    // An empty stretch runs no rows and would divide by zero; it counts as not standing out at
    // all.
    return count ? sum / count : 0;
}

// The handle, where the style lays it out for the bar's value, is what stands out of the
// bar, not the track on either side of it.
void expectHandleStandsOutWhereItsValueIs(QScrollBar& bar, char const* where) {
    SCOPED_TRACE(where);
    QApplication::processEvents();
    // The option is filled by hand from the bar's public getters because
    // QScrollBar::initStyleOption() is protected. A value left out here would make the style lay
    // out a different bar from the one painted.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.subControls = QStyle::SC_All;
    // The style itself says where each part lies, so the test holds for whatever handle length and
    // margins the style chooses.
    auto place = [&](QStyle::SubControl part) {
        return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
    };
    const QImage image = bar.grab().toImage();
    const QColor behind = bar.palette().color(QPalette::Window);
    const double handle = standingOut(image, place(QStyle::SC_ScrollBarSlider), behind);
    for (QStyle::SubControl page : {QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddPage}) {
        // With the bar at either end, the track on that side can shrink to nothing. A stretch
        // under 4 rows is too short to compare and is skipped.
        if (place(page).height() < 4) continue;
        // The handle must be more than twice as distinct as the track, plus 10 grey levels. A
        // track at 5 asks for more than 20; a track that blends in fully, at 0, still asks for
        // more than 10.
        EXPECT_GT(handle, 2 * standingOut(image, place(page), behind) + 10)
            << "at " << bar.value() << " of " << bar.minimum() << ".." << bar.maximum();
    }
}

TEST(MorvelApp, TheBrowsersScrollBarDrawsItsHandleWhereTheContentIs) {
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, std::nullopt);
    // The window is kept low so that the welcome view overflows it; without overflow the bar has
    // no range and there is nothing to test.
    morvel.window().resize(1000, 560);
    morvel.window().show();
    QApplication::processEvents();
    auto* browser = qobject_cast<ProjectPickerBrowser*>(morvel.window().container()->browser());
    ASSERT_NE(browser, nullptr);
    auto* area = browser->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    QScrollBar& bar = *area->verticalScrollBar();
    // The range is known only once the content has been laid out, which may take more than one
    // round of events, hence the wait.
    ASSERT_TRUE(zp::test::waitFor([&] { return bar.maximum() > 0; })) << "the welcome view fits";
    bar.setValue(bar.minimum());
    expectHandleStandsOutWhereItsValueIs(bar, "the content at its top");
    bar.setValue(bar.maximum());
    expectHandleStandsOutWhereItsValueIs(bar, "scrolled to the end");
}

}  // namespace

namespace {

TEST(MorvelApp, ReleaseNotesOpenOncePerVersionAndFromTheHelpMenu) {
    // Set before the program is built, as this is the version the notes must show and the settings
    // must record.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.9"));
    zp::test::RecordingEngineCalls engine;
    // This test passes a resource folder where the others pass std::nullopt, as it reads the text
    // of the notes.
    MorvelApp morvel(engine, QStringLiteral(MORVEL_BUILD_RESOURCE_DIR));
    morvel.window().show();
    QApplication::processEvents();
    QWidget* notes = morvel.whatsNew().window();
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(UserSettings::standard().text("WhatsNewVersion"), "9.9");
    EXPECT_TRUE(morvel.whatsNew().view()->notes()->toPlainText().contains("Morvel 9.9-"));

    // The pointer is used again after close(), so closing must only hide the notes window, not
    // delete it.
    notes->close();
    morvel.window().hide();
    morvel.window().show();  // the same version appears again: nothing opens
    QApplication::processEvents();
    EXPECT_FALSE(notes->isVisible());

    CommandEntry* entry = morvel.window().commands()->entry(ZPCommandKey::WhatIsNew);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(morvel.window().commands()->helpMenu()->actions().contains(entry));
    // The menu command opens the notes even though this version is already recorded as seen, and
    // it reuses the same window.
    entry->trigger();
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(morvel.whatsNew().window(), notes);
}

TEST(MorvelApp, SettingsOpenFromTheApplicationMenuWithCtrlComma) {
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, std::nullopt);
    QAction* settings = morvel.window().settingsAction();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->text(), QString::fromUtf8("&Settings…"));
    EXPECT_TRUE(settings->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Comma)));
    // On macOS, Qt uses this role to move the entry into the application menu.
    EXPECT_EQ(settings->menuRole(), QAction::PreferencesRole);
    // The settings window is made on first use: null until the action is triggered, then the same
    // object on each later trigger.
    EXPECT_EQ(morvel.window().settingsWindow(), nullptr);
    settings->trigger();
    SettingsWindow* window = morvel.window().settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Choices reach the readers of the process's settings at once.
    window->general()->rotationPicker()->setCurrentIndex(0);
    // QComboBox emits activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the test emits it to stand for the click.
    emit window->general()->rotationPicker()->activated(0);
    EXPECT_EQ(UserSettings::standard().view().rotation(), GeneralSettings::RotationMode::free);
    settings->trigger();
    EXPECT_EQ(morvel.window().settingsWindow(), window);
}

TEST(MorvelApp, CheckForUpdatesFollowsAboutAndStaysOffWithoutAnUpdateFeed) {
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, std::nullopt);
    QAction* about = morvel.window().aboutAction();
    CheckForUpdatesView* check = morvel.window().checkForUpdatesAction();
    ASSERT_NE(check, nullptr);
    QMenu* application = morvel.window().menuBar()->actions().value(0)->menu();
    ASSERT_NE(application, nullptr);
    const auto entries = application->actions();
    // The size is asserted first because at() must not be called with an index past the end.
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries.at(0), about);
    EXPECT_EQ(entries.at(1), check);
    EXPECT_TRUE(entries.at(2)->isSeparator()) << "the update check is a group of its own";
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(morvel.updater().canCheckForUpdates());
    // Optional: with the variable set to a folder, a picture of the menu is saved there. The menu
    // has not been popped up, so adjustSize() gives it its proper size first. No check depends on
    // this.
    if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS")) {
        application->adjustSize();
        application->grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/application-menu.png");
    }
}

}  // namespace

namespace {

QStringList eventsOf(const zp::test::LocalHttpServer& server, const QString& user) {
    QStringList events;
    for (const auto& request : server.requests()) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function that returns a list.
        EXPECT_EQ(body["user"].toString(), user);
        events << body["event"].toString();
    }
    // Sorted so that the comparison does not depend on the order in which the requests reached the
    // server.
    events.sort();
    return events;
}

TEST(MorvelApp, EveryAppearanceSendsAppActivationAndANewUsersFirstUserActivation) {
    zp::test::LocalHttpServer server;
    server.reply({200, "{}"});
    qputenv("MORVEL_ANALYTICS_URL", server.url("").toString().toUtf8());
    KeychainStore::install(std::make_unique<MemoryKeychainStore>());  // nothing stored yet: a first run
    // Opting out of crash reports leaves the usage events alone.
    UserSettings::standard().setValue(settingskeys::dontSendAnonymousCrash, true);
    zp::test::RecordingEngineCalls engine;
    // Declared outside both blocks so that the second run can be compared with the first.
    QString user;
    {
        // Each block is one run of the program. The first MorvelApp is destroyed before the second
        // is built, while the keychain store stays installed and carries the user over.
        MorvelApp morvel(engine, std::nullopt);
        user = morvel.control().userId().userId();
        EXPECT_TRUE(morvel.control().userId().newUser());
        QSignalSpy ended(&morvel.analytics(), &Analytics::requestEnded);
        morvel.window().show();
        while (ended.size() < 2) ASSERT_TRUE(ended.wait(10000));
        EXPECT_EQ(eventsOf(server, user), (QStringList{"app_activation", "user_activation"}));
    }
    {
        MorvelApp again(engine, std::nullopt);
        EXPECT_EQ(again.control().userId().userId(), user);
        EXPECT_FALSE(again.control().userId().newUser());
        QSignalSpy ended(&again.analytics(), &Analytics::requestEnded);
        again.window().show();
        // Waits for the first appearance's event before hiding and showing again, so the two
        // appearances do not overlap.
        ASSERT_TRUE(ended.wait(10000));
        again.window().hide();
        again.window().show();
        while (ended.size() < 2) ASSERT_TRUE(ended.wait(10000));
        // The server keeps the requests of both runs. One activation from the first run and two
        // from the second make three, while user_activation stays at the single one sent for the
        // new user.
        EXPECT_EQ(eventsOf(server, user),
                  (QStringList{"app_activation", "app_activation", "app_activation", "user_activation"}));
    }
    qunsetenv("MORVEL_ANALYTICS_URL");
    UserSettings::standard().remove(settingskeys::dontSendAnonymousCrash);
    // A fresh, empty store keeps this test's user from the tests that follow.
    KeychainStore::install(std::make_unique<MemoryKeychainStore>());
}

TEST(MorvelApp, TheWindowsAppearanceStartsCrashReportingUnlessOptedOut) {
    zp::test::LocalHttpServer server;
    server.reply({200, "{}"});
    qputenv("MORVEL_CRASH_REPORT_URL", server.url("/crashes").toString().toUtf8());
    const QString folder = CrashReporter::reportFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Opted out first: once recording, the handler stays for the rest of the process.
    for (const bool optedOut : {true, false}) {
        SCOPED_TRACE(optedOut ? "opted out" : "not opted out");
        // A report as an earlier run would have left it, written anew on each pass because both
        // passes end with the file gone.
        QFile pending(folder + "/1-1.crash");
        ASSERT_TRUE(pending.open(QIODevice::WriteOnly));
        pending.write("Morvel crash report\nversion: 0.1\ncommit: -\nuser: ANON_A\ntime: 1\nsignal: 11 SIGSEGV\n"
                      "thread: 1 main morvel\nframe: 0x10 0x10 ?\nend\n");
        pending.close();
        // The choice is stored before the program is built, so it is in place when the window
        // appears.
        UserSettings::standard().setValue(settingskeys::dontSendAnonymousCrash, optedOut);
        zp::test::RecordingEngineCalls engine;
        MorvelApp morvel(engine, std::nullopt);
        EXPECT_FALSE(morvel.crashReporter().recording()) << "not before the window appears";
        QSignalSpy sent(&morvel.crashReporter(), &CrashReporter::pendingReportsSent);
        morvel.window().show();
        QApplication::processEvents();
        EXPECT_EQ(morvel.crashReporter().recording(), !optedOut);
        if (!optedOut) {
            // QSignalSpy::wait() notices only signals that arrive after it is called. The report
            // may already have gone out during processEvents(), so the count is looked at first.
            ASSERT_TRUE(sent.size() == 1 || sent.wait(10000));
            // The server is shared by both passes, so a total of one also shows that the opted-out
            // pass sent nothing.
            ASSERT_EQ(server.requests().size(), 1);
            EXPECT_EQ(server.requests().first().path, "/crashes");
        } else {
            EXPECT_TRUE(server.requests().isEmpty());
        }
        EXPECT_FALSE(QFile::exists(folder + "/1-1.crash")) << "sent, or dropped by the opt-out";
    }
    qunsetenv("MORVEL_CRASH_REPORT_URL");
    UserSettings::standard().remove(settingskeys::dontSendAnonymousCrash);
}

TEST(MorvelApp, WithAnUpdateFeedItChecksAtStartAndFromTheMenuAndOffersANewerVersion) {
    zp::test::LocalHttpServer server;
    server.reply({200, R"({"version": "9.0", "notes": "Everything is new.", "url": "https://example.test/get"})"});
    qputenv("MORVEL_UPDATE_FEED_URL", server.url("/feed.json").toString().toUtf8());
    // Older than the 9.0 in the feed, which is what makes the reply an offer.
    QCoreApplication::setApplicationVersion("0.1");
    zp::test::RecordingEngineCalls engine;
    {
        MorvelApp morvel(engine, std::nullopt);
        CheckForUpdatesView* check = morvel.window().checkForUpdatesAction();
        // The window is never shown in this test, so the check at start cannot depend on its
        // appearance.
        ASSERT_TRUE(zp::test::waitFor([&] { return morvel.window().updatePresenter()->shown() != nullptr; }, 10000));
        EXPECT_EQ(server.requests().size(), 1) << "checked at start";
        auto* offer = qobject_cast<UpdateOfferDialog*>(morvel.window().updatePresenter()->shown());
        // The cast tells an offer apart from any other kind of widget the presenter might show.
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->findChild<QTextBrowser*>("releaseNotes")->toPlainText(), "Everything is new.");
        offer->close();
        EXPECT_TRUE(check->isEnabled());
        check->trigger();
        EXPECT_FALSE(check->isEnabled()) << "one check at a time";
        // The action is disabled while a check runs, so its return to enabled marks the end of the
        // second one.
        ASSERT_TRUE(zp::test::waitFor([&] { return check->isEnabled(); }, 10000));
        EXPECT_EQ(server.requests().size(), 2);
    }
    qunsetenv("MORVEL_UPDATE_FEED_URL");
    QCoreApplication::setApplicationVersion(QString());
}

TEST(MorvelApp, ASignInRedirectWithNoFlowRunningIsDropped) {
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, std::nullopt);
    morvel.window().show();
    QApplication::processEvents();
    // The address has the shape of a real sign-in answer, but signIn() was never called, so there
    // is no flow for its state to match.
    morvel.router().route(QUrl("com.morvel://callback?code=c&state=s"));
    EXPECT_EQ(morvel.control().authViewModel().currentAuthorizationFlow(), nullptr);
    EXPECT_FALSE(morvel.control().authViewModel().isLoggedIn());
    // The redirect must not be taken for a document either: the engine is asked neither to import
    // nor to open anything.
    EXPECT_TRUE(engine.callsStartingWith("import").empty());
    EXPECT_TRUE(engine.callsStartingWith("open").empty());
}

}  // namespace

namespace {

TEST(MorvelApp, ASignInRedirectHandedToTheProgramReachesTheRunningFlow) {
    zp::test::LocalHttpServer server;
    server.reply({200, R"({"access_token":"access-1","token_type":"Bearer","expires_in":3600})"});
    qputenv("MORVEL_SIGNIN_URL", server.url("").toString().toUtf8());
    qputenv("MORVEL_OAUTH_CLIENT_ID", "k3v9q2m8x1c7b4n6z0p5w8r2t1");
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, std::nullopt);
    // As with the feed, the sign-in settings must be read during construction, since they are gone
    // before signIn() runs.
    qunsetenv("MORVEL_SIGNIN_URL");
    qunsetenv("MORVEL_OAUTH_CLIENT_ID");
    morvel.window().show();
    QApplication::processEvents();
    AuthViewModel& auth = morvel.control().authViewModel();
    // This presenter shows no page and just returns true, leaving the flow waiting for a redirect
    // that the test supplies itself.
    auth.setPresenter([](QUrl const&) { return true; });
    auth.signIn();
    ASSERT_NE(auth.currentAuthorizationFlow(), nullptr);
    // The running flow's own state goes into the redirect, since that value ties an answer to the
    // request that asked for it.
    morvel.router().routeArgument("com.morvel://callback?code=c&state=" + auth.currentAuthorizationFlow()->state(),
                                  "/");
    // The flow ends as soon as the redirect is routed, before the token has been fetched. The spy
    // is made after that, so the change it waits for comes from the server's reply.
    EXPECT_EQ(auth.currentAuthorizationFlow(), nullptr);
    QSignalSpy changed(&auth, &AuthViewModel::changed);
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_TRUE(auth.isLoggedIn());
    EXPECT_EQ(auth.accessToken(), "access-1");
    EXPECT_TRUE(engine.callsStartingWith("import").empty());
    auth.signOut();  // the process's keychain holds no sign-in for the tests after this one
}

}  // namespace
