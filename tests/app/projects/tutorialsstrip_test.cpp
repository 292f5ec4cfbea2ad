// The news strip over a feed: one card per news post in feed order, rebuilt when
// the feed changes; a card shows its post as plain text, its picture from the
// network and the badge of its kind; a click opens web pages only.
#include "app/projects/tutorialcard.h"
#include "app/projects/tutorialsstrip.h"
#include "app/services/appfeed.h"
#include "app/services/urlimage.h"

#include "tests/app/services/shots.h"
#include "tests/support/localhttpserver.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using zp::test::LocalHttpServer;

DownloadedAppfeedItem post(const char* id, const QUrl& url, const QUrl& image, bool blog) {
    DownloadedAppfeedItem item;
    item.id = id;
    item.title = QStringLiteral("Title of <b>%1</b>").arg(QLatin1String(id));
    item.summary = QStringLiteral("Summary of %1").arg(QLatin1String(id));
    item.url = url;
    item.image = image;
    item.blog = blog;
    return item;
}

struct Strip {
    AppfeedManager feed{{}};
    BrowserState state;
    std::unique_ptr<TutorialsStrip> strip;
    QList<QUrl> opened;

    Strip() {
        state.colorOf = [](std::string_view) { return QColor(40, 60, 90); };
        strip = std::make_unique<TutorialsStrip>(feed, state);
        strip->setUrlOpener([this](const QUrl& url) { opened << url; });
        strip->resize(1200, 260);
        strip->show();
        QApplication::processEvents();
    }
    QStringList titles() const {
        QStringList list;
        for (TutorialCard* card : strip->cards()) list << card->title()->text();
        return list;
    }
};

TEST(TutorialsStrip, OneCardPerNewsPostInFeedOrderRebuiltWithTheFeed) {
    Strip s;
    EXPECT_TRUE(s.strip->cards().empty());
    EXPECT_TRUE(s.strip->findChild<QLabel*>("tutorialsHeader")->isVisible()) << "the header stays over an empty strip";
    EXPECT_EQ(s.strip->findChild<QLabel*>("tutorialsHeader")->text(), "Tutorials");

    const QUrl image("http://127.0.0.1:9/p.png");
    DownloadedAppfeedItem tutorialOnly = post("video", QUrl(), image, false);
    tutorialOnly.url.reset();
    tutorialOnly.tutorialurl = QUrl("https://video.test/v.mp4");
    tutorialOnly.mode = "Sketch";
    s.feed.apply({post("b", QUrl("https://news.test/b"), image, false), tutorialOnly,
                  post("a", QUrl("https://news.test/a"), image, true)});
    QApplication::processEvents();
    EXPECT_EQ(s.titles(), (QStringList{"Title of <b>b</b>", "Title of <b>a</b>"}));
    for (TutorialCard* card : s.strip->cards()) {
        EXPECT_EQ(card->title()->textFormat(), Qt::PlainText);
        EXPECT_EQ(card->summary()->textFormat(), Qt::PlainText);
        EXPECT_EQ(card->size(), QSize(316, 166)) << "300 x 150 with 8 points around";
        EXPECT_EQ(card->image()->geometry(), QRect(18, 18, 130, 130));
        EXPECT_GT(card->title()->geometry().left(), card->image()->geometry().right());
        EXPECT_LT(card->summary()->geometry().bottom(), 8 + 150);
    }
    // Cards left to right.
    auto cards = s.strip->cards();
    EXPECT_LT(cards[0]->geometry().right(), cards[1]->geometry().left());

    s.feed.apply({});
    QApplication::processEvents();
    EXPECT_TRUE(s.strip->cards().empty());
}

TEST(TutorialsStrip, ArticlesAndOtherPostsWearDifferentBadges) {
    Strip s;
    const QUrl image("http://127.0.0.1:9/p.png");
    s.feed.apply({post("article", QUrl("https://news.test/1"), image, true),
                  post("video", QUrl("https://news.test/2"), image, false)});
    QApplication::processEvents();
    auto cards = s.strip->cards();
    ASSERT_EQ(cards.size(), 2u);
    // Compare each card's badge with the badge drawn alone.
    auto badge = [](void (*paint)(QPainter&, const QRectF&, const QColor&)) {
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, QRectF(0, 0, 20, 20), Qt::white);
        return image;
    };
    // The solid white pixels of the area, relative to its corner.
    auto whiteIn = [](const QImage& image, QRect area) {
        QList<QPoint> points;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 250 && c.red() > 250 && c.green() > 250 && c.blue() > 250)
                    points << QPoint(x - area.left(), y - area.top());
            }
        return points;
    };
    const QImage page = badge(paintTextPageFill), play = badge(paintPlayCircleFill);
    ASSERT_NE(whiteIn(page, page.rect()), whiteIn(play, play.rect()));
    for (auto [card, expected] : {std::pair{cards[0], &page}, std::pair{cards[1], &play}}) {
        const QImage drawn = card->grab().toImage();
        EXPECT_EQ(whiteIn(drawn, card->badgeRect()), whiteIn(*expected, expected->rect()))
            << card->item().id.toStdString();
    }
}

TEST(TutorialsStrip, AClickOpensThePostsWebPageOnly) {
    Strip s;
    const QUrl image("http://127.0.0.1:9/p.png");
    s.feed.apply({post("web", QUrl("https://news.test/web"), image, false),
                  post("file", QUrl("file:///etc/passwd"), image, false),
                  post("other", QUrl("mailto:someone@example.test"), image, true)});
    QApplication::processEvents();
    for (TutorialCard* card : s.strip->cards()) QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(250, 100));
    EXPECT_EQ(s.opened, QList<QUrl>{QUrl("https://news.test/web")});

    // A press that ends outside the card opens nothing.
    TutorialCard* web = s.strip->cards()[0];
    QTest::mousePress(web, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(web, Qt::LeftButton, {}, QPoint(400, 100));
    EXPECT_EQ(s.opened.size(), 1);
}

TEST(TutorialsStrip, CardsShowThePostsPictures) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    LocalHttpServer server;
    server.reply({200, png, "image/png"});
    Strip s;
    s.feed.apply({post("pictured", QUrl("https://news.test/p"), server.url("/strip-picture.png"), false)});
    QApplication::processEvents();
    URLImage* image = s.strip->cards().at(0)->image();
    if (!image->loadedImage()) QSignalSpy(image, &URLImage::loadEnded).wait(5000);
    ASSERT_TRUE(image->loadedImage());
    EXPECT_EQ(image->grab().toImage().pixelColor(65, 65), QColor(Qt::magenta));
    saveShot(s.strip.get(), "tutorials-strip");
}

}  // namespace
