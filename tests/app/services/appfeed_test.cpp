// The feed manager against a local server and a temporary cache file: start-up
// from the cache, the one fetch, what a bad answer leaves alone, apply, and the
// tutorial look-up.
#include "app/services/appfeed.h"

#include "tests/support/debuglog.h"
#include "tests/support/localhttpserver.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using zp::test::CannedReply;
using zp::test::LocalHttpServer;

QByteArray feedItem(const char* id, const char* extra, const char* date = "2024-03-04T05:06:07Z") {
    return QStringLiteral(R"({"id":"%1","title":"Title %1","summary":"Summary %1","image":"https://img.test/%1.png",)"
                          R"("date":"%2","blog":false%3})")
        .arg(QLatin1String(id), QLatin1String(date), QLatin1String(extra))
        .toUtf8();
}

QByteArray feedOf(std::initializer_list<QByteArray> items) {
    QByteArrayList list(items);
    return "{\"items\":[" + list.join(',') + "]}";
}

// A news post, a tutorial, one that is both, one that is neither.
const QByteArray kFeed = feedOf({
    feedItem("news", R"(,"url":"https://news.test/1")"),
    feedItem("video", R"(,"tutorialurl":"https://video.test/1.mp4","mode":"Sketch","subMode":"Line")"),
    feedItem("both", R"(,"url":"https://news.test/2","tutorialurl":"https://video.test/2.mp4","mode":"Extrude")"),
    feedItem("neither", R"(,"tutorialurl":"https://video.test/3.mp4")"),
});

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList newsIds(const AppfeedManager& feed) {
    QStringList ids;
    for (const AppfeedItem& item : feed.appfeed()) ids << item.id;
    return ids;
}

QStringList tutorialTitles(const AppfeedManager& feed) {
    QStringList titles;
    for (const TutorialfeedItem& item : feed.tutorials()) titles << item.title;
    return titles;
}

// Starts a manager and returns once its fetch has ended, with what it printed.
struct FeedRun {
    FeedRun(AppfeedManager::Places places) : feed(std::move(places)) {
        QSignalSpy ended(&feed, &AppfeedManager::fetchEnded);
        zp::test::CapturedDiagnostics diagnostics("app");
        const bool done = ended.wait(10000);
        printed = QString::fromStdString(diagnostics.text());
        EXPECT_TRUE(done);
    }
    AppfeedManager feed;
    QString printed;
};

struct AppfeedManagerTest : testing::Test {
    QTemporaryDir documents;
    QString cacheFile() const { return documents.filePath("appfeed.json"); }
};

TEST_F(AppfeedManagerTest, FirstRunOfflineLeavesEverythingEmptyAndPrintsOnce) {
    LocalHttpServer server;
    const QUrl address = server.url();
    server.close();
    FeedRun run({address, cacheFile()});
    EXPECT_TRUE(run.feed.appfeed().isEmpty());
    EXPECT_TRUE(run.feed.tutorials().isEmpty());
    EXPECT_EQ(run.printed.count('\n'), 1) << run.printed.toStdString();
    EXPECT_TRUE(run.printed.startsWith("Failed to fetch appfeed: ")) << run.printed.toStdString();
    EXPECT_FALSE(QFile::exists(cacheFile()));
}

TEST_F(AppfeedManagerTest, AFetchedFeedIsAppliedAndCachedForTheNextRunOffline) {
    LocalHttpServer server;
    server.reply({200, kFeed});
    {
        FeedRun run({server.url(), cacheFile()});
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].method, "GET");
        EXPECT_EQ(server.requests()[0].path, "/");
        EXPECT_EQ(newsIds(run.feed), (QStringList{"news", "both"}));
        EXPECT_EQ(tutorialTitles(run.feed), (QStringList{"Title video", "Title both"}));
        EXPECT_TRUE(run.printed.isEmpty()) << run.printed.toStdString();
    }
    const QByteArray cached = fileBytes(cacheFile());
    const AppfeedDecoding saved = decodeAppfeed(cached, AppfeedDateForm::secondsSince2001);
    ASSERT_TRUE(std::holds_alternative<DownloadedAppfeed>(saved)) << "dates are numbers in the cache";
    EXPECT_EQ(std::get<DownloadedAppfeed>(saved).items.size(), 4) << "items that are neither are kept too";

    // The next run: the server is gone; the cache fills the lists and stays as it was.
    server.close();
    FeedRun offline({server.url(), cacheFile()});
    EXPECT_EQ(newsIds(offline.feed), (QStringList{"news", "both"}));
    EXPECT_EQ(tutorialTitles(offline.feed), (QStringList{"Title video", "Title both"}));
    const AppfeedItem& news = offline.feed.appfeed()[0];
    EXPECT_EQ(news.url, QUrl("https://news.test/1"));
    EXPECT_EQ(news.image, QUrl("https://img.test/news.png"));
    EXPECT_EQ(news.date, QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7), Qt::UTC));
    EXPECT_EQ(fileBytes(cacheFile()), cached);
}

TEST_F(AppfeedManagerTest, ABadAnswerKeepsTheCachedListsAndFile) {
    // The cache holds one news post.
    {
        LocalHttpServer first;
        first.reply({200, feedOf({feedItem("cached", R"(,"url":"https://news.test/c")")})});
        FeedRun run({first.url(), cacheFile()});
    }
    const QByteArray cached = fileBytes(cacheFile());
    ASSERT_FALSE(cached.isEmpty());
    struct Case {
        const char* what;
        CannedReply reply;
    };
    const Case cases[] = {
        {"an error page", {502, "<html>Bad gateway</html>", "text/html"}},
        {"a fractional second", {200, feedOf({feedItem("new", "", "2024-03-04T05:06:07.5Z")})}},
        {"an item without image",
         {200, feedOf({R"({"id":"x","title":"t","summary":"s","date":"2024-03-04T05:06:07Z","blog":false})"})}},
        {"an answer too large",
         {200, QByteArray(AppfeedManager::kMaximumFeedBytes + 1, ' ') + feedOf({feedItem("new", "")})}},
    };
    for (const Case& c : cases) {
        LocalHttpServer server;
        server.reply(c.reply);
        FeedRun run({server.url(), cacheFile()});
        EXPECT_EQ(newsIds(run.feed), QStringList{"cached"}) << c.what;
        EXPECT_EQ(fileBytes(cacheFile()), cached) << c.what;
        EXPECT_EQ(run.printed.count('\n'), 1) << c.what << ": " << run.printed.toStdString();
        EXPECT_TRUE(run.printed.startsWith("Failed to")) << c.what;
    }
}

TEST_F(AppfeedManagerTest, AnErrorStatusWithAFeedBodyIsApplied) {
    LocalHttpServer server;
    server.reply({500, kFeed});
    FeedRun run({server.url(), cacheFile()});
    EXPECT_EQ(newsIds(run.feed), (QStringList{"news", "both"}));
    EXPECT_TRUE(QFile::exists(cacheFile()));
}

TEST_F(AppfeedManagerTest, AnUnwritableCacheIsReportedAndTheListsKeepTheNewFeed) {
    LocalHttpServer server;
    server.reply({200, kFeed});
    FeedRun run({server.url(), documents.filePath("missing-folder/appfeed.json")});
    EXPECT_EQ(newsIds(run.feed), (QStringList{"news", "both"}));
    EXPECT_TRUE(run.printed.startsWith("Failed to save appfeed items: ")) << run.printed.toStdString();
}

TEST_F(AppfeedManagerTest, NoAddressFetchesNothingAndPrintsNothing) {
    QFile file(cacheFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a feed");
    file.close();
    FeedRun run({QUrl(), cacheFile()});
    EXPECT_TRUE(run.feed.appfeed().isEmpty()) << "an undecodable cache counts as none";
    EXPECT_TRUE(run.printed.isEmpty());
    EXPECT_EQ(fileBytes(cacheFile()), "not a feed");
}

DownloadedAppfeedItem tutorial(const char* title, const char* mode, std::optional<QString> subMode) {
    DownloadedAppfeedItem item;
    item.id = title;
    item.title = title;
    item.tutorialurl = QUrl(QStringLiteral("https://video.test/") + title);
    item.mode = mode;
    item.subMode = std::move(subMode);
    return item;
}

TEST(AppfeedApply, ReplacesBothListsWholeInFeedOrder) {
    AppfeedManager feed({});
    QStringList signals_;
    QObject::connect(&feed, &AppfeedManager::tutorialsChanged, [&] { signals_ << "tutorials"; });
    QObject::connect(&feed, &AppfeedManager::appfeedChanged, [&] { signals_ << "appfeed"; });
    DownloadedAppfeedItem news;
    news.id = "n";
    news.url = QUrl("https://news.test/n");
    DownloadedAppfeedItem noMode = tutorial("no mode", "", std::nullopt);
    noMode.mode.reset();
    feed.apply({news, tutorial("t1", "Sketch", std::nullopt), noMode, news, tutorial("t2", "Sketch", "Line")});
    EXPECT_EQ(newsIds(feed), (QStringList{"n", "n"})) << "duplicates stay";
    EXPECT_EQ(tutorialTitles(feed), (QStringList{"t1", "t2"})) << "a video without a mode is no tutorial";
    EXPECT_EQ(feed.tutorials()[1].url, QUrl("https://video.test/t2"));
    EXPECT_EQ(signals_, (QStringList{"tutorials", "appfeed"}));
    feed.apply({});
    EXPECT_TRUE(feed.appfeed().isEmpty());
    EXPECT_TRUE(feed.tutorials().isEmpty());
}

TEST(AppfeedTutorialTip, FindsTheExactSubModeFirstThenTheWholeTool) {
    AppfeedManager feed({});
    feed.apply({tutorial("sketch", "Sketch", std::nullopt), tutorial("sketch line", "Sketch", "Line"),
                tutorial("second sketch", "Sketch", std::nullopt), tutorial("extrude boolean", "EXTRUDE", "booleanauto"),
                tutorial("start", "default", std::nullopt), tutorial("start here", "Default", "")});
    struct Case {
        const char* mode;
        const char* subMode;
        const char* expected;  // nullptr: no tip
    };
    const Case cases[] = {
        {"Sketch", "Line", "sketch line"},
        {"sketch", "LINE", "sketch line"},
        {"Sketch", "Circle", "sketch"},
        {"Sketch", "", "sketch"},
        {"Extrude", "BooleanAuto", "extrude boolean"},
        {"Extrude", "BooleanUnite", nullptr},
        {"Extrude", "", nullptr},
        {"Revolve", "", nullptr},
        {"default", "", "start here"},
    };
    for (const Case& c : cases) {
        const auto tip = feed.tutorialTip(c.mode, c.subMode);
        if (!c.expected) {
            EXPECT_FALSE(tip) << c.mode << "/" << c.subMode;
            continue;
        }
        ASSERT_TRUE(tip) << c.mode << "/" << c.subMode;
        EXPECT_EQ(tip->title(), c.expected) << c.mode << "/" << c.subMode;
    }
    AppfeedManager empty({});
    EXPECT_FALSE(empty.tutorialTip("Sketch", ""));
}

}  // namespace
