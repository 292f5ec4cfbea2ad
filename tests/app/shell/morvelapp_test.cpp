// The assembled interface before any project is open (no GL view is made yet).
#include "app/commands/appcommands.h"
#include "app/commands/commandentry.h"
#include "app/services/checkforupdatesview.h"
#include "app/services/settingswindow.h"
#include "app/shell/morvelapp.h"
#include "app/projects/projectpickerbrowser.h"
#include "app/projects/tutorialsstrip.h"
#include "app/projects/welcomeview.h"
#include "tests/support/localhttpserver.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

TEST(MorvelApp, ShowsTheBrowserNamesTheUserAndReleasesHeldFiles) {
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, std::nullopt);
    EXPECT_FALSE(morvel.router().contentHasAppeared());
    testing::internal::CaptureStdout();
    morvel.window().show();
    QApplication::processEvents();
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string line = "UserID " + morvel.control().userId().value.toStdString() + "\n";
    EXPECT_NE(printed.find(line), std::string::npos) << printed;
    EXPECT_EQ(printed.find(line), printed.rfind(line));  // once per appearance
    EXPECT_TRUE(morvel.router().contentHasAppeared());
    EXPECT_TRUE(morvel.window().container()->browser()->isVisible());
    EXPECT_EQ(engine.callsStartingWith("setConfiguration").size(), 1u);
}

TEST(MorvelApp, TheFeedAndTheChannelComeFromTheOnlineSettings) {
    zp::test::LocalHttpServer server;
    server.reply({200, R"({"items":[{"id":"n1","title":"News","summary":"s","url":"https://news.test/1",)"
                       R"("image":"http://127.0.0.1:9/n1.png","date":"2024-01-02T03:04:05Z","blog":true}]})"});
    const QByteArray feed = server.url().toEncoded();
    setenv("MORVEL_FEED_URL", feed.constData(), 1);
    setenv("MORVEL_VIDEO_CHANNEL_URL", "https://videos.test/morvel", 1);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, std::nullopt);
    unsetenv("MORVEL_FEED_URL");
    unsetenv("MORVEL_VIDEO_CHANNEL_URL");
    QSignalSpy fetched(&morvel.control().appfeedManager(), &AppfeedManager::fetchEnded);
    morvel.window().show();
    ASSERT_TRUE(fetched.wait(5000));
    EXPECT_EQ(morvel.control().appfeedManager().saveFile(), documents + "/appfeed.json");
    EXPECT_TRUE(QFile::exists(documents + "/appfeed.json"));
    auto* browser = qobject_cast<ProjectPickerBrowser*>(morvel.window().container()->browser());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->tutorialsStrip()->cards().size(), 1u);
    ASSERT_NE(browser->welcome(), nullptr);
    EXPECT_TRUE(browser->welcome()->findChild<QPushButton*>("videoChannel")->isEnabled());
}

}  // namespace

namespace {

TEST(MorvelApp, ReleaseNotesOpenOncePerVersionAndFromTheHelpMenu) {
    QCoreApplication::setApplicationVersion(QStringLiteral("9.9"));
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, QStringLiteral(MORVEL_BUILD_RESOURCE_DIR));
    morvel.window().show();
    QApplication::processEvents();
    QWidget* notes = morvel.whatsNew().window();
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(UserSettings::standard().text("WhatsNewVersion"), "9.9");
    EXPECT_TRUE(morvel.whatsNew().view()->notes()->toPlainText().contains("Morvel 9.9-"));

    notes->close();
    morvel.window().hide();
    morvel.window().show();  // the same version appears again: nothing opens
    QApplication::processEvents();
    EXPECT_FALSE(notes->isVisible());

    CommandEntry* entry = morvel.window().commands()->entry(ZPCommandKey::WhatIsNew);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(morvel.window().commands()->helpMenu()->actions().contains(entry));
    entry->trigger();
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(morvel.whatsNew().window(), notes);
}

TEST(MorvelApp, SettingsOpenFromTheApplicationMenuWithCtrlComma) {
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, std::nullopt);
    QAction* settings = morvel.window().settingsAction();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->text(), QString::fromUtf8("Settings…"));
    EXPECT_TRUE(settings->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Comma)));
    EXPECT_EQ(settings->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(morvel.window().settingsWindow(), nullptr);
    settings->trigger();
    SettingsWindow* window = morvel.window().settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Choices reach the readers of the process's settings at once.
    window->general()->rotationPicker()->setCurrentIndex(0);
    emit window->general()->rotationPicker()->activated(0);
    EXPECT_EQ(UserSettings::standard().view().rotation(), GeneralSettings::RotationMode::free);
    settings->trigger();
    EXPECT_EQ(morvel.window().settingsWindow(), window);
}

TEST(MorvelApp, CheckForUpdatesFollowsAboutAndStaysOffWithoutAnUpdateFramework) {
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, std::nullopt);
    QAction* about = morvel.window().aboutAction();
    CheckForUpdatesView* check = morvel.window().checkForUpdatesAction();
    ASSERT_NE(check, nullptr);
    QMenu* application = morvel.window().menuBar()->actions().value(0)->menu();
    ASSERT_NE(application, nullptr);
    const auto entries = application->actions();
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries.at(0), about);
    EXPECT_EQ(entries.at(1), check);
    EXPECT_TRUE(entries.at(2)->isSeparator()) << "the update check is a group of its own";
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(morvel.updater().canCheckForUpdates());
    if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS")) {
        application->adjustSize();
        application->grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/application-menu.png");
    }
}

}  // namespace
