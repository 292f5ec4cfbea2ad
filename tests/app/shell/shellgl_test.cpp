// The window over the real GL view (needs a display with OpenGL 3.3 core): the
// back button closes the project and the thumbnail follows; a menu opens over
// the view and its entry reaches the engine.
#include "app/commands/appcommands.h"
#include "app/shell/morvelapp.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct ClosingEngine : zp::test::RecordingEngineCalls {
    QString thumbnailFile;
};

void spin(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(ShellGl, BackButtonClosesTheProjectAndTheThumbnailIsWrittenAfter) {
    if (qgetenv("DISPLAY").isEmpty()) GTEST_SKIP() << "needs a display with OpenGL";
    QTemporaryDir folder;
    ClosingEngine engine;
    engine.thumbnailFile = folder.filePath("thumbnail.png");
    engine.thumbnail = engine.thumbnailFile.toStdString();
    MorvelApp morvel(engine, QStringLiteral(MORVEL_BUILD_RESOURCE_DIR));
    morvel.window().resize(900, 600);
    morvel.window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&morvel.window()));
    morvel.control().setCurrentProjectName("Bracket");
    morvel.control().setIsProjectPickerPresented(false);
    spin(300);
    if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS"))
        morvel.window().grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/window-project.png");

    morvel.window().container()->mainView()->backButton()->click();
    // Drawn before the close, written once read back: the close does not wait for the file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QImage(engine.thumbnailFile).height() == 150; }, 20000));
    EXPECT_EQ(engine.callsStartingWith("closeProject").size(), 1u);
    EXPECT_TRUE(morvel.control().isProjectPickerPresented());
    EXPECT_TRUE(QTest::qWaitFor([&] { return morvel.window().container()->browser()->isVisible(); }, 20000));
}

TEST(ShellGl, AMenuOpensOverTheViewAndItsEntryReachesTheEngine) {
    if (qgetenv("DISPLAY").isEmpty()) GTEST_SKIP() << "needs a display with OpenGL";
    zp::test::RecordingEngineCalls engine;
    MorvelApp morvel(engine, QStringLiteral(MORVEL_BUILD_RESOURCE_DIR));
    MainWindow& window = morvel.window();
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    morvel.control().setCurrentProjectName("Bracket");
    morvel.control().setIsProjectPickerPresented(false);
    spin(300);

    QMenu* modelling = window.commands()->modellingMenu();
    window.menuBar()->setActiveAction(modelling->menuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return modelling->isVisible(); }, 20000));
    spin(300);
    // The menu hangs from its title in the bar.
    const QRect title = window.menuBar()->actionGeometry(modelling->menuAction());
    EXPECT_NEAR(modelling->geometry().top(), window.menuBar()->mapToGlobal(title.bottomLeft()).y(), 2);
    if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS")) {
        // The window with the menu drawn where it stands on screen.
        QImage shot = window.grab().toImage();
        QPainter painter(&shot);
        painter.drawPixmap(window.mapFromGlobal(modelling->geometry().topLeft()), modelling->grab());
        painter.end();
        shot.save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/window-menu.png");
    }

    engine.clear();
    QAction* extrude = window.commands()->entry(ZPCommandKey::Extrude);
    QTest::mouseClick(modelling, Qt::LeftButton, {}, modelling->actionGeometry(extrude).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !modelling->isVisible(); }, 20000));
    EXPECT_EQ(engine.callsStartingWith("setInputModeAndSubMode"), std::vector<std::string>{"setInputModeAndSubMode 2 17"});
}

}  // namespace
