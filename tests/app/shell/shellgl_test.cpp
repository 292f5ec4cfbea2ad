// The window over the real GL view (needs a display with OpenGL 3.3 core): the
// back button writes the thumbnail before the project closes.
#include "app/shell/morvelapp.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Notes whether the thumbnail was there when the engine was told to close.
struct ClosingEngine : zp::test::RecordingEngineCalls {
    QString thumbnailFile;
    int thumbnailHeightAtClose = -1;
    void closeProject() override {
        thumbnailHeightAtClose = QFile::exists(thumbnailFile) ? QImage(thumbnailFile).height() : -1;
        RecordingEngineCalls::closeProject();
    }
};

void spin(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(ShellGl, BackButtonWritesTheThumbnailBeforeTheProjectCloses) {
    if (qgetenv("DISPLAY").isEmpty()) GTEST_SKIP() << "needs a display with OpenGL";
    QTemporaryDir folder;
    ClosingEngine engine;
    engine.thumbnailFile = folder.filePath("thumbnail.png");
    engine.thumbnail = engine.thumbnailFile.toStdString();
    MorvelApp morvel(engine, QStringLiteral(MORVEL_BUILD_RESOURCE_DIR));
    morvel.window().resize(900, 600);
    morvel.window().show();
    morvel.control().setCurrentProjectName("Bracket");
    morvel.control().setIsProjectPickerPresented(false);
    spin(300);
    if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS"))
        morvel.window().grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/window-project.png");

    morvel.window().container()->mainView()->backButton()->click();
    EXPECT_EQ(engine.thumbnailHeightAtClose, 150);
    EXPECT_EQ(engine.callsStartingWith("closeProject").size(), 1u);
    EXPECT_TRUE(morvel.control().isProjectPickerPresented());
    spin(50);
    EXPECT_TRUE(morvel.window().container()->browser()->isVisible());
}

}  // namespace
