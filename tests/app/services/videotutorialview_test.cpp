// The video sheet: what it plays is the tip offered when it comes on screen; no
// playable tip shows "Video Not Found"; the round close button sits in the top
// right corner and closes the sheet. Videos point at a closed local port.
#include "app/services/playerwrapper.h"
#include "app/services/roundedbutton.h"
#include "app/services/videotutorialview.h"
#include "bridge/control/zephancontrol.h"
#include "tests/app/services/shots.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTest>
#include <QVideoWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TutorialItemTip tipFor(const char* url) {
    return TutorialItemTip{TutorialfeedItem{"Extrude", "Pull a region", QUrl(url), "Extrude", std::nullopt}};
}

struct Sheet {
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
};

TEST(VideoTutorialView, PlaysTheTipOfferedWhenItAppears) {
    Sheet s;
    s.control.setTutorialVideo(tipFor("http://127.0.0.1:9/extrude.mp4"));
    VideoTutorialView view(s.control, s.scheme);
    EXPECT_EQ(view.player(), nullptr) << "the video is chosen when the sheet comes on screen";
    view.show();
    QApplication::processEvents();
    ASSERT_NE(view.player(), nullptr);
    EXPECT_EQ(view.player()->source(), QUrl("http://127.0.0.1:9/extrude.mp4"));
    EXPECT_EQ(view.notFoundText(), nullptr);
    // 960 x 540 where the screen has the room, smaller at the same shape where it has not.
    const QSize picture = view.playerView()->videoWidget()->size();
    const QSize room = view.screen()->availableGeometry().size();
    if (room.width() >= 1000 && room.height() >= 700) {
        EXPECT_EQ(picture, QSize(960, 540));
    }
    EXPECT_LE(std::abs(picture.width() * 9 - picture.height() * 16), 16) << picture.width() << "x" << picture.height();
    EXPECT_LE(view.sizeHint().height(), room.height());

    // Another tip while the sheet is open changes nothing that plays.
    s.control.setTutorialVideo(tipFor("http://127.0.0.1:9/sketch.mp4"));
    QApplication::processEvents();
    EXPECT_EQ(view.player()->source(), QUrl("http://127.0.0.1:9/extrude.mp4"));
}

TEST(VideoTutorialView, WithoutAPlayableTipItSaysVideoNotFound) {
    struct Case {
        const char* what;
        std::optional<TutorialItemTip> tip;
    };
    const Case cases[] = {
        {"no tip", std::nullopt},
        {"a local file", tipFor("file:///etc/passwd")},
        {"another program's address", tipFor("mailto:someone@example.test")},
    };
    for (const Case& c : cases) {
        Sheet s;
        s.control.setTutorialVideo(c.tip);
        VideoTutorialView view(s.control, s.scheme);
        view.show();
        QApplication::processEvents();
        EXPECT_EQ(view.player(), nullptr) << c.what;
        ASSERT_NE(view.notFoundText(), nullptr) << c.what;
        EXPECT_EQ(view.notFoundText()->text(), "Video Not Found") << c.what;
        EXPECT_TRUE(view.notFoundText()->isVisible()) << c.what;
        if (!c.tip) saveShot(&view, "video-not-found");
    }
}

TEST(VideoTutorialView, TheRoundCloseButtonSitsTopRightAndCloses) {
    for (const std::optional<TutorialItemTip>& tip : {std::optional(tipFor("http://127.0.0.1:9/a.mp4")),
                                                      std::optional<TutorialItemTip>()}) {
        Sheet s;
        s.control.setTutorialVideo(tip);
        VideoTutorialView view(s.control, s.scheme);
        view.show();
        QApplication::processEvents();
        const QRect close = view.closeButton()->geometry();
        EXPECT_EQ(close.top(), 4);
        EXPECT_EQ(view.width() - 1 - close.right(), 4);
        EXPECT_EQ(close.size(), QSize(35, 35)) << "a 15-point symbol with 10 points around it";
        EXPECT_TRUE(view.closeButton()->isVisible());
        EXPECT_FALSE(view.closeButton()->testAttribute(Qt::WA_NativeWindow))
            << "a native button makes the sheet native, and it then breaks the window's GL drawing";
        if (view.playerView()) {
            const QRect picture(view.playerView()->videoWidget()->mapTo(&view, QPoint(0, 0)),
                                view.playerView()->videoWidget()->size());
            EXPECT_FALSE(picture.intersects(close)) << "the video surface would cover it";
        }

        // Held down, the disc is the thicker material.
        const QColor regular = view.closeButton()->materialColor();
        QTest::mousePress(view.closeButton(), Qt::LeftButton);
        EXPECT_GT(view.closeButton()->materialColor().alphaF(), regular.alphaF());
        QSignalSpy finished(&view, &QDialog::finished);
        QTest::mouseRelease(view.closeButton(), Qt::LeftButton);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(view.isVisible());
    }
}

TEST(PlayerWrapper, ThePictureKeepsItsShapeWithinTheRoomUpToItsFullSize) {
    struct Case {
        QSize room;
        QSize picture;
    };
    for (const Case& c : {Case{QSize(1920, 1080), QSize(960, 540)}, Case{QSize(960, 540), QSize(960, 540)},
                          Case{QSize(910, 420), QSize(746, 420)}, Case{QSize(683, 400), QSize(683, 384)},
                          Case{QSize(0, 0), QSize(16, 9)}})
        EXPECT_EQ(videoSizeWithin(c.room), c.picture) << c.room.width() << "x" << c.room.height();
}

TEST(PlayerWrapper, TimeTexts) {
    EXPECT_EQ(playerTimeText(0), "0:00");
    EXPECT_EQ(playerTimeText(61500), "1:01");
    EXPECT_EQ(playerTimeText(3600000 + 62000), "1:01:02");
}

}  // namespace
