/*
 * Asks the feed for its offer over HTTP and turns whatever comes back into one UpdateCheckResult.
 * The timer, start() and the user's request all meet in check(), which sends the request; finish()
 * judges the reply and emits the outcome. reply_ is the state they share: while it is set a check
 * is under way, canCheckForUpdates() is false and no second request goes out.
 */
#include "app/services/feedupdater.h"

#include "app/services/serviceline.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// A feed is a few hundred bytes; a far larger answer is no feed.
constexpr qint64 kLargestFeed = 1 << 20;

}  // namespace

FeedUpdater::FeedUpdater(QUrl feed, QString currentVersion, std::chrono::milliseconds timeout, QObject* parent)
    : Updater(parent), feed_(std::move(feed)), currentVersion_(std::move(currentVersion)), timeout_(timeout) {
    connect(&timer_, &QTimer::timeout, this, [this] { check(false); });
}

// Disconnects before the abort, because abort() emits finished() and finish() would then emit
// signals from an object being destroyed.
FeedUpdater::~FeedUpdater() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void FeedUpdater::setSettings(UpdaterSettings const& settings) {
    settings_ = settings;
    timer_.stop();
    // Before start() the settings are only kept. An interval of zero leaves the timer stopped,
    // since a QTimer at 0 ms fires on every pass of the event loop.
    if (started_ && settings_.automaticallyChecksForUpdates && settings_.updateCheckInterval.count() > 0)
        timer_.start(std::chrono::duration_cast<std::chrono::milliseconds>(settings_.updateCheckInterval));
}

void FeedUpdater::start() {
    started_ = true;
    // With started_ now set, settings given earlier can arm the timer.
    setSettings(settings_);
    if (settings_.automaticallyChecksForUpdates) check(false);
}

void FeedUpdater::check(bool userInitiated) {
    if (reply_) {
        // One under way already: its outcome answers the user too.
        userInitiated_ = userInitiated_ || userInitiated;
        return;
    }
    userInitiated_ = userInitiated;
    QNetworkRequest request(feed_);
    request.setTransferTimeout(int(timeout_.count()));
    request.setRawHeader("Accept", "application/json");
    reply_ = network_.get(request);
    connect(reply_, &QNetworkReply::finished, this, &FeedUpdater::finish);
    // Stops an endless answer early; one that came whole at once is judged when it ends.
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > kLargestFeed && reply_ && reply_->isRunning()) reply_->abort();
    });
    emit canCheckForUpdatesChanged(false);
}

void FeedUpdater::finish() {
    QNetworkReply* reply = reply_;
    reply->deleteLater();
    // Cleared before the signals below, so a slot that hears them finds canCheckForUpdates() true
    // and can start the next check.
    reply_ = nullptr;
    UpdateCheckResult result;
    result.userInitiated = userInitiated_;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else if (status < 200 || status > 299) {
        // Reads one byte past the limit: 1048577 bytes mean too large, while a feed of exactly
        // 1048576 still passes.
        result.error = QStringLiteral("status %1").arg(status);
    } else if (const QByteArray body = reply->read(kLargestFeed + 1); body.size() > kLargestFeed) {
        result.error = QStringLiteral("the feed is too large");
    } else if (const auto offer = parseUpdateFeed(body); !offer) {
        result.error = QStringLiteral("the feed is not an update feed");
    } else if (const auto order = compareVersions(offer->version, currentVersion_); !order) {
        result.error = QStringLiteral("this version has no number to compare: ") + currentVersion_;
    } else if (*order > 0) {
        result.outcome = UpdateCheckResult::Outcome::newerVersion;
        result.offer = offer;
    } else {
        result.outcome = UpdateCheckResult::Outcome::upToDate;
    }
    if (!result.error.isEmpty()) printServiceLine(QStringLiteral("Impossible to check for updates: ") + result.error);
    emit canCheckForUpdatesChanged(true);
    emit checkEnded(result);
}
