// The remote image view against a local server: a picture replaces the indicator
// and fills the view; failures leave the indicator and print nothing; a picture
// once loaded comes from the cache even after the server's copy changed.
#include "app/services/remoteimageloader.h"
#include "app/services/urlimage.h"

#include "tests/support/debuglog.h"
#include "tests/support/localhttpserver.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using zp::test::CannedReply;
using zp::test::LocalHttpServer;

// Vertical stripes of the colours, each stripe 100 x 100 pixels.
QByteArray stripesPng(std::initializer_list<QColor> colours) {
    QImage image(int(colours.size()) * 100, 100, QImage::Format_RGB32);
    int x = 0;
    for (const QColor& colour : colours) {
        for (int y = 0; y < 100; ++y)
            for (int i = 0; i < 100; ++i) image.setPixelColor(x + i, y, colour);
        x += 100;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Shown {
    Shown(const QUrl& url, RemoteImageLoader& loader) : view(url, loader) {
        view.resize(100, 100);
        QSignalSpy ended(&view, &URLImage::loadEnded);
        view.show();
        if (ended.isEmpty()) ended.wait(5000);
    }
    URLImage view;
};

TEST(URLImage, APictureFillsTheViewAndLaterComesFromTheCache) {
    QTemporaryDir cache;
    RemoteImageLoader loader(cache.path());
    LocalHttpServer server;
    server.reply({200, stripesPng({Qt::red, Qt::green, Qt::blue}), "image/png"});
    {
        Shown wide(server.url("/wide.png"), loader);
        ASSERT_TRUE(wide.view.loadedImage());
        EXPECT_FALSE(wide.view.isLoading());
        // The wide picture covers the square: only its middle stripe shows.
        const QImage drawn = wide.view.grab().toImage();
        for (QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(50, 50), QPoint(0, 99), QPoint(99, 99)})
            EXPECT_EQ(drawn.pixelColor(p), QColor(Qt::green)) << p.x() << "," << p.y();
    }
    ASSERT_EQ(server.requests().size(), 1);

    // The server's copy changes; the cached one is still shown, without a request.
    server.reply({200, stripesPng({Qt::yellow}), "image/png"});
    server.reply({200, stripesPng({Qt::yellow}), "image/png"});
    Shown again(server.url("/wide.png"), loader);
    ASSERT_TRUE(again.view.loadedImage());
    EXPECT_EQ(again.view.loadedImage()->width(), 300);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(URLImage, FailuresLeaveTheIndicatorAndPrintNothing) {
    QTemporaryDir cache;
    RemoteImageLoader loader(cache.path());
    LocalHttpServer closed;
    const QUrl refused = closed.url("/gone.png");
    closed.close();
    LocalHttpServer server;
    server.reply({200, "<html>not a picture</html>", "text/html"});
    struct Case {
        const char* what;
        QUrl url;
    };
    const Case cases[] = {
        {"an HTML page", server.url("/page.png")},
        {"a refused connection", refused},
        {"a local file", QUrl::fromLocalFile(cache.filePath("picture.png"))},
    };
    QFile local(cache.filePath("picture.png"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(stripesPng({Qt::red}));
    local.close();
    for (const Case& c : cases) {
        zp::test::CapturedDiagnostics diagnostics("app");
        Shown shown(c.url, loader);
        EXPECT_TRUE(diagnostics.text().empty()) << c.what;
        EXPECT_FALSE(shown.view.loadedImage()) << c.what;
        EXPECT_FALSE(shown.view.isLoading()) << c.what;
        // The indicator: something drawn at the centre, nothing at the corners.
        const QImage drawn = shown.view.grab().toImage();
        const QColor ground = drawn.pixelColor(0, 0);
        bool marked = false;
        for (int x = 40; x < 60; ++x)
            for (int y = 40; y < 60; ++y) marked = marked || drawn.pixelColor(x, y) != ground;
        EXPECT_TRUE(marked) << c.what;
    }
    EXPECT_EQ(server.requests().size(), 1) << "the local file is never asked for";

    // The HTML page was not kept: showing the view again asks the server again.
    Shown again(server.url("/page.png"), loader);
    EXPECT_EQ(server.requests().size(), 2);
}

}  // namespace
