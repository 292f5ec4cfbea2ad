// The video sheet over the running window, on the real engine and GL view: opening
// and closing it leaves the window and the view drawing as before, and Qt has no
// complaint about the view's GL context meanwhile.
#include "app/services/roundedbutton.h"
#include "app/services/videotutorialview.h"
#include "tests/support/windowroadfixture.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace zp::test;

// Qt's own warnings, kept while a test runs.
QStringList* warnings = nullptr;
std::mutex warningsMutex;

void keepWarning(QtMsgType type, QMessageLogContext const&, QString const& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    std::lock_guard lock(warningsMutex);
    if (warnings) warnings->append(message);
}

// The window as the display shows it now.
QImage onDisplay(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

class VideoSheetRoad : public WindowRoadTest {
protected:
    void SetUp() override {
        WindowRoadTest::SetUp();
        warnings = &kept;
        previous = qInstallMessageHandler(keepWarning);
    }
    void TearDown() override {
        qInstallMessageHandler(previous);
        {
            std::lock_guard lock(warningsMutex);
            warnings = nullptr;
        }
        WindowRoadTest::TearDown();
    }

    QStringList kept;
    QtMessageHandler previous = nullptr;
};

TEST_F(VideoSheetRoad, ClosingTheSheetLeavesTheWindowAndTheViewDrawing) {
    auto& control = morvel->control();
    control.setTutorialVideo(std::nullopt);  // no feed: the sheet says there is no video
    spin(500);

    control.setIsPresentingVideoTutorials(true);
    VideoTutorialView* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = morvel->window().findChild<VideoTutorialView*>()) && sheet->isVisible(); }));
    spin(500);
    keep(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), "video-sheet-open.png");
    clickAt(sheet->closeButton(), sheet->closeButton()->rect().center());
    ASSERT_TRUE(waitFor([&] { return !control.isPresentingVideoTutorials(); }));

    // The window draws again; a failed flush is what Qt complains of below.
    morvel->window().menuBar()->update();
    view->update();
    spin(800);
    keep(onDisplay(morvel->window()), "video-sheet-closed.png");
    std::lock_guard lock(warningsMutex);
    EXPECT_TRUE(kept.filter("makeCurrent").isEmpty()) << kept.join('\n').toStdString();
    EXPECT_TRUE(kept.filter("QRhi").isEmpty()) << kept.join('\n').toStdString();
}

}  // namespace
