// The update check of the direct-download build against a local feed: newer, same
// and older versions, feeds that are no feed, a feed that never answers; when the
// checks run; what the user is shown of them; and which builds check at all.
#include "app/services/applicationupdater.h"
#include "app/services/feedupdater.h"
#include "app/services/updatepresenter.h"
#include "tests/support/localhttpserver.h"
#include "tests/support/waitfor.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Outcome = UpdateCheckResult::Outcome;
using zp::test::LocalHttpServer;

// Drives the update check from a served feed to the message the user sees. FeedUpdater is run
// against a local HTTP server, and its checkEnded signal carries the outcome, the offer and
// whether the user asked. UpdatePresenter is tested apart from the network, with an updater that
// emits chosen results on demand. The last test covers the factory that decides whether a build
// checks at all. Checks end through the event loop, so a test has to attach its signal spy before
// that loop runs.
QByteArray feed(const char* version, const char* url = "https://example.test/morvel/download") {
    return QByteArray("{\"version\": \"") + version + "\", \"notes\": \"Faster booleans.\\nNew tools.\", \"url\": \"" +
           url + "\"}";
}

// Runs one check the user asked for and gives its outcome.
UpdateCheckResult checkOnce(FeedUpdater& updater) {
    // The spy is attached before the check starts. Its wait() counts only signals that arrive
    // while it runs the event loop, so a check that ended inside checkForUpdates() would be
    // reported as a timeout.
    QSignalSpy ended(&updater, &Updater::checkEnded);
    updater.checkForUpdates();
    EXPECT_TRUE(ended.wait(10000));
    // After a timeout the spy is empty and first() would be invalid, so a default result is
    // returned and the caller's own expectations still run.
    return ended.isEmpty() ? UpdateCheckResult{} : ended.first().first().value<UpdateCheckResult>();
}

TEST(FeedUpdater, OffersOnlyAVersionNewerThanItsOwn) {
    struct Case {
        const char* feedVersion;
        const char* current;
        Outcome outcome;
    };
    // The order is numeric, part by part: 0.10 beats 0.9 because 10 is more than 9, though as text
    // it would sort lower. A missing part counts as 0, so 0.1.1 is newer than 0.1 while 0.1.0
    // equals it. An older feed version such as 0.0.9 counts as up to date, so no downgrade is
    // offered.
    const Case cases[] = {
        {"0.2", "0.1", Outcome::newerVersion},   {"0.10", "0.9", Outcome::newerVersion},
        {"0.1.1", "0.1", Outcome::newerVersion}, {"0.1", "0.1", Outcome::upToDate},
        {"0.1.0", "0.1", Outcome::upToDate},     {"0.0.9", "0.1", Outcome::upToDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feedVersion);
        // A fresh server for each case keeps the request count at exactly one.
        LocalHttpServer server;
        server.reply({200, feed(c.feedVersion)});
        FeedUpdater updater(server.url(QStringLiteral("/feed.json")), QString::fromLatin1(c.current), 5s);
        const UpdateCheckResult result = checkOnce(updater);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(result.userInitiated);
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests().first().method, "GET");
        EXPECT_EQ(server.requests().first().path, "/feed.json");
        if (c.outcome == Outcome::newerVersion) {
            // The feed holds the JSON escape for a line break, a backslash and an n, which parsing
            // turns into the real break expected here.
            EXPECT_EQ(result.offer, (UpdateOffer{QString::fromLatin1(c.feedVersion), "Faster booleans.\nNew tools.",
                                                 QUrl("https://example.test/morvel/download")}));
        } else {
            EXPECT_FALSE(result.offer);
        }
        EXPECT_TRUE(updater.canCheckForUpdates());
    }
}

TEST(FeedUpdater, AFeedThatIsNoFeedOrAServerThatFailsEndsTheCheckAsFailed) {
    struct Case {
        const char* name;
        zp::test::CannedReply reply;
    };
    // Bodies that carry version 0.2 would be offered to a running 0.1 if their flaw were
    // overlooked, so the failure has to come from the flaw itself. The 404 case sends a
    // well-formed feed to show that the status counts, not just the body. The oversized case
    // appends 2 << 20, or 2,097,152, spaces; trailing white space is valid JSON, so only the size
    // can make it fail.
    const Case cases[] = {
        {"not JSON", {200, "<html>Moved</html>", "text/html"}},
        {"a list", {200, "[" + feed("0.2") + "]"}},
        {"no version", {200, R"({"notes": "x", "url": "https://example.test/d"})"}},
        {"a version that is no number", {200, feed("two")}},
        {"a number, not a text", {200, R"({"version": 2, "url": "https://example.test/d"})"}},
        {"no download page", {200, R"({"version": "0.2", "notes": "x"})"}},
        {"a download page in the clear", {200, feed("0.2", "http://example.test/d")}},
        {"a download page that runs a program", {200, feed("0.2", "file:///usr/bin/xterm")}},
        {"notes that are no text", {200, R"({"version": "0.2", "notes": 3, "url": "https://example.test/d"})"}},
        {"not found", {404, feed("0.2")}},
        {"server error", {500, ""}},
        {"a feed far too large", {200, feed("0.2") + QByteArray(2 << 20, ' ')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server;
        server.reply(c.reply);
        // The limit of 5 seconds stays below the 10 that checkOnce waits, so a check that runs
        // into its own limit still ends within the wait.
        FeedUpdater updater(server.url(QStringLiteral("/feed.json")), QStringLiteral("0.1"), 5s);
        const UpdateCheckResult result = checkOnce(updater);
        EXPECT_EQ(result.outcome, Outcome::failed);
        EXPECT_FALSE(result.offer);
        // A failure has to bring some text; the wording is left open.
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_TRUE(updater.canCheckForUpdates()) << "a failed check does not keep the next one from starting";
    }
}

TEST(FeedUpdater, AFeedThatNeverAnswersOrRefusesTheConnectionFailsTheCheck) {
    // Takes the connection and says nothing.
    QTcpServer silent;
    // Port 0 lets the system pick a free port, which serverPort() gives back for the address.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // With no answer coming, only the updater's own limit of 300 ms can end this check.
    FeedUpdater waiting(QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(silent.serverPort())),
                        QStringLiteral("0.1"), 300ms);
    EXPECT_EQ(checkOnce(waiting).outcome, Outcome::failed);

    LocalHttpServer closed;
    // The address is taken while the server still listens; once it is closed, the same port
    // refuses connections at once, well before the 5 seconds are up.
    const QUrl address = closed.url(QStringLiteral("/feed.json"));
    closed.close();
    FeedUpdater refused(address, QStringLiteral("0.1"), 5s);
    EXPECT_EQ(checkOnce(refused).outcome, Outcome::failed);
}

TEST(FeedUpdater, ChecksAtStartThenHourlyAndRunsOneCheckAtATime) {
    LocalHttpServer server;
    server.reply({200, feed("0.2")});
    FeedUpdater updater(server.url(QStringLiteral("/feed.json")), QStringLiteral("0.1"), 5s);
    // Settings go in before start(), which reads from them whether to check and how often; setting
    // them does not start the timer.
    updater.setSettings(applicationUpdaterSettings());
    EXPECT_FALSE(updater.automaticChecks().isActive()) << "nothing before it is started";
    QSignalSpy flag(&updater, &Updater::canCheckForUpdatesChanged);
    QSignalSpy ended(&updater, &Updater::checkEnded);

    updater.start();
    // start() begins the first check at once and does not wait for the first interval to pass.
    EXPECT_FALSE(updater.canCheckForUpdates()) << "the first check is under way";
    EXPECT_TRUE(updater.automaticChecks().isActive());
    EXPECT_EQ(updater.automaticChecks().interval(), 3600 * 1000);
    // Asked for meanwhile: no second request, and the answer is the user's too.
    updater.checkForUpdates();
    ASSERT_TRUE(ended.wait(10000));
    // The second call joined the running check: one request, one result, now marked as the user's
    // although start() began it.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(ended.first().first().value<UpdateCheckResult>().userInitiated);
    // The flag changed twice, to false at the start and back to true at the end; the call in
    // between did not signal again.
    EXPECT_EQ(flag.size(), 2);
    EXPECT_TRUE(updater.canCheckForUpdates());

    // Once the first check has ended, the same call does send a new request.
    updater.checkForUpdates();
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(updater.settings(), applicationUpdaterSettings()) << "a check changes no setting";

    // The automatic checks come at the interval the settings give; a short one here.
    UpdaterSettings often = applicationUpdaterSettings();
    often.updateCheckInterval = 1s;
    // The updater is already started, so new settings must reset the running timer; without that
    // the next check would be an hour away and the wait would fail.
    updater.setSettings(often);
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(server.requests().size(), 3);
    // The mark is set per check: the user's earlier request does not carry over to an automatic
    // one.
    EXPECT_FALSE(ended.last().first().value<UpdateCheckResult>().userInitiated);

    UpdaterSettings manual = applicationUpdaterSettings();
    manual.automaticallyChecksForUpdates = false;
    FeedUpdater quiet(server.url(QStringLiteral("/feed.json")), QStringLiteral("0.1"), 5s);
    quiet.setSettings(manual);
    quiet.start();
    EXPECT_FALSE(quiet.automaticChecks().isActive());
    EXPECT_TRUE(quiet.canCheckForUpdates());
    // Gives a check that was merely queued by start() the chance to run, so that the unchanged
    // count means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 3) << "no automatic check, not even at start";
}

TEST(UpdateFeed, VersionsCompareByTheirNumbers) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> order;
    };
    // The result is the sign of a against b, decided at the first differing part: 1.2 is below
    // 1.10, and 2 is above 1.99.99 whatever follows. An empty text, an empty last part, a letter
    // or a minus sign makes the version unreadable, which gives no order at all and so differs
    // from 0, equal.
    const Case cases[] = {
        {"1", "1.0.0", 0}, {"0.10", "0.9", 1}, {"1.2", "1.10", -1}, {"2", "1.99.99", 1},
        {"", "1", std::nullopt}, {"1.", "1", std::nullopt}, {"1.a", "1", std::nullopt}, {"-1", "1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order) << c.a << " " << c.b;
}

// Lets a test send any result straight to the presenter. The signal is delivered during end(), so
// what is shown can be checked on the next line, without a server or a wait.
class StandInUpdater : public Updater {
public:
    bool canCheckForUpdates() const override { return true; }
    void checkForUpdates() override {}
    UpdaterSettings settings() const override { return {}; }
    void setSettings(UpdaterSettings const&) override {}
    void end(UpdateCheckResult const& result) { emit checkEnded(result); }
};

UpdateCheckResult newer(bool userInitiated) {
    return {Outcome::newerVersion, userInitiated,
            UpdateOffer{"0.2", "Faster booleans.", QUrl("https://example.test/morvel/download")}, {}};
}

TEST(UpdatePresenter, OffersANewerVersionWithItsNotesAndOpensOnlyItsDownloadPage) {
    StandInUpdater updater;
    QWidget owner;
    QList<QUrl> opened;
    // The callback takes the place of opening a page, and records each address so the test can
    // tell when and how often it was called.
    UpdatePresenter presenter(updater, QStringLiteral("0.1"), [&](QUrl const& url) {
        opened << url;
        return true;
    }, owner);

    // Starts with an automatic result: a newer version is worth showing even when nobody asked.
    updater.end(newer(false));
    auto* offer = qobject_cast<UpdateOfferDialog*>(presenter.shown());
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->isVisible());
    EXPECT_EQ(offer->windowTitle(), "Software Update");
    EXPECT_EQ(offer->findChild<QLabel*>("versions")->text(),
              "Morvel 0.2 is now available (you have 0.1). Would you like to open its download page?");
    EXPECT_EQ(offer->findChild<QTextBrowser*>("releaseNotes")->toPlainText(), "Faster booleans.");
    // Showing the offer must not open the page; that takes the click below.
    EXPECT_TRUE(opened.isEmpty());
    offer->findChild<QPushButton*>("openDownloadPage")->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.test/morvel/download")});
    // The dialog goes away through the event loop, not within the click. It has to be gone before
    // the next result, or the check for no dialog would see the old one.
    ASSERT_TRUE(zp::test::waitFor([&] { return presenter.shown() == nullptr; }));

    // The hourly check does not offer the same version again; the user's own check does.
    updater.end(newer(false));
    EXPECT_EQ(presenter.shown(), nullptr);
    updater.end(newer(true));
    ASSERT_NE(qobject_cast<UpdateOfferDialog*>(presenter.shown()), nullptr);
    // This offer is declined, so the one address recorded earlier must remain the only one.
    presenter.shown()->findChild<QPushButton*>("remindLater")->click();
    EXPECT_EQ(opened.size(), 1) << "later opens nothing";
}

TEST(UpdatePresenter, OnlyACheckTheUserAskedForSaysUpToDateOrFailed) {
    struct Case {
        Outcome outcome;
        const char* shownName;
        const char* text;
    };
    const Case cases[] = {
        {Outcome::upToDate, "upToDate", "You're up to date!"},
        {Outcome::failed, "updateError", "Update Error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownName);
        StandInUpdater updater;
        QWidget owner;
        UpdatePresenter presenter(updater, QStringLiteral("0.1"), [](QUrl const&) { return true; }, owner);
        // The same outcome is sent twice to one presenter, first as automatic and then as the
        // user's, so the flag alone accounts for the box.
        updater.end({c.outcome, false, std::nullopt, {}});
        EXPECT_EQ(presenter.shown(), nullptr);
        updater.end({c.outcome, true, std::nullopt, {}});
        auto* box = qobject_cast<QMessageBox*>(presenter.shown());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), c.shownName);
        EXPECT_EQ(box->text(), c.text);
    }
}

TEST(ApplicationUpdater, OnlyTheDirectDownloadBuildWithAFeedChecks) {
    using Source = DeviceSystemInfo::DistributionSource;
    LocalHttpServer server;
    // The feed offers the version that is already running, so the check completes without an
    // offer.
    server.reply({200, feed("0.1")});
    const QUrl address = server.url(QStringLiteral("/feed.json"));
    struct Case {
        const char* name;
        QUrl feed;
        Source source;
        bool checks;
    };
    const Case cases[] = {
        {"direct download with a feed", address, Source::direct, true},
        {"direct download without a feed", QUrl(), Source::direct, false},
        {"a distribution's package", address, Source::appstore, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is shared by the cases, so each one compares with the count it found.
        const qsizetype before = server.requests().size();
        const auto updater = makeApplicationUpdater(c.feed, c.source, QStringLiteral("0.1"));
        EXPECT_EQ(updater->settings(), applicationUpdaterSettings());
        if (c.checks) {
            // The factory has already started the check when the spy is attached; this works
            // because the result arrives only once the event loop runs.
            QSignalSpy ended(updater.get(), &Updater::checkEnded);
            ASSERT_TRUE(ended.wait(10000)) << "checked at start";
            EXPECT_EQ(server.requests().size(), before + 1);
            EXPECT_TRUE(updater->canCheckForUpdates());
        } else {
            // Lets a wrongly queued check run before the count is compared.
            QCoreApplication::processEvents();
            EXPECT_EQ(server.requests().size(), before);
            // Without a usable feed the updater reports that it cannot check, instead of starting
            // a check that would fail.
            EXPECT_FALSE(updater->canCheckForUpdates());
        }
    }
}

}  // namespace
