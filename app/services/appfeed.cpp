// Start-up load, the one fetch, apply and the tutorial look-up of the feed.
#include "app/services/appfeed.h"

#include "app/services/wholefile.h"
#include "engine/base/log.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace {

void printLine(const QString& line) { ::zp::logLine(::zp::LogLayer::app, line.toStdString()); }

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// Queued so that the owner can connect to the signals first; without a feed address, fetch() emits
// fetchEnded at once. The saved copy is loaded before the fetch starts, so a fresh answer replaces
// it and not the other way round.
AppfeedManager::AppfeedManager(Places places, QObject* parent)
    : QObject(parent), places_(std::move(places)), network_(new QNetworkAccessManager(this)) {
    QMetaObject::invokeMethod(
        this,
        [this] {
            loadSavedFeed();
            fetch();
        },
        Qt::QueuedConnection);
}

AppfeedManager::~AppfeedManager() = default;

QString AppfeedManager::standardSaveFile() {
    // Beside the project store, in the program's data folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/appfeed.json");
}

void AppfeedManager::loadSavedFeed() {
    if (places_.saveFile.isEmpty()) return;
    QFile file(places_.saveFile);
    // A first run has no file; an unreadable or stale one is as good as none.
    if (!file.open(QIODevice::ReadOnly)) return;
    // The date form must match what encodeAppfeed writes. With the other form each numeric date
    // would be refused, and the cache with it.
    const AppfeedDecoding saved = decodeAppfeed(file.readAll(), AppfeedDateForm::secondsSince2001);
    if (auto* feed = std::get_if<DownloadedAppfeed>(&saved)) apply(feed->items);
}

void AppfeedManager::fetch() {
    if (places_.feed.isEmpty()) {
        emit fetchEnded();
        return;
    }
    QNetworkRequest request(places_.feed);
    request.setTransferTimeout(kTimeoutMilliseconds);
    // Qt's own network cache is bypassed in both directions; the copy kept between runs is the one
    // save() writes.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = network_->get(request);
    // An announced length of 6 MiB is refused at the first progress report. When the length is
    // unknown, total is -1 and only the received bytes count. The property is set before abort(),
    // because abort() emits finished and the handler below reads it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received <= kMaximumFeedBytes && total <= kMaximumFeedBytes) return;
        reply->setProperty("tooLarge", true);
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // An error status still carries a body, and the body decides.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        // Tested first, since an aborted reply also carries an error and would otherwise be
        // reported as a network failure.
        if (reply->property("tooLarge").toBool())
            printLine(QStringLiteral("Failed to fetch appfeed: the answer is larger than %1 bytes").arg(kMaximumFeedBytes));
        else if (reply->error() != QNetworkReply::NoError && !answered)
            printLine(QStringLiteral("Failed to fetch appfeed: ") + reply->errorString());
        else
            fetched(reply->readAll());
        emit fetchEnded();
    });
}

// A body that does not decode returns before apply() and save(), so the lists and the cache file
// keep the last good feed.
void AppfeedManager::fetched(const QByteArray& body) {
    const AppfeedDecoding decoded = decodeAppfeed(body, AppfeedDateForm::internetDateTime);
    if (auto* reason = std::get_if<QString>(&decoded)) {
        printLine(QStringLiteral("Failed to decode appfeed: ") + *reason);
        return;
    }
    const auto& feed = std::get<DownloadedAppfeed>(decoded);
    // Applied before saving, so a failed write costs only the cached copy and not the feed on
    // show.
    apply(feed.items);
    save(feed);
}

void AppfeedManager::save(const DownloadedAppfeed& feed) {
    const std::optional<QString> failed = places_.saveFile.isEmpty() ? std::optional(QStringLiteral("no Documents folder"))
                                                                     : saveWholeFile(places_.saveFile, encodeAppfeed(feed));
    if (failed) printLine(QStringLiteral("Failed to save appfeed items: ") + *failed);
}

// One item can land in both lists: url makes it news, tutorialurl together with mode makes it a
// tutorial. With tutorialurl alone it lands in neither. Each list is built aside and moved in
// before its signal, so listeners read a whole list; during tutorialsChanged the news is still the
// old one.
void AppfeedManager::apply(const QList<DownloadedAppfeedItem>& items) {
    QList<TutorialfeedItem> tutorials;
    for (const DownloadedAppfeedItem& item : items)
        if (item.tutorialurl && item.mode)
            tutorials.append({item.title, item.summary, *item.tutorialurl, *item.mode, item.subMode});
    tutorials_ = std::move(tutorials);
    emit tutorialsChanged();

    QList<AppfeedItem> news;
    for (const DownloadedAppfeedItem& item : items)
        if (item.url) news.append({item.id, item.title, item.summary, *item.url, item.image, item.date, item.blog});
    appfeed_ = std::move(news);
    emit appfeedChanged();
}

// Two passes make an exact sub-mode win over a general video wherever they stand in the feed. With
// entries "crop" without a sub-mode and "Crop"/"Circle", asking for "crop"/"circle" gives the
// second and "crop"/"square" the first. Within a pass the earliest match wins.
std::optional<TutorialItemTip> AppfeedManager::tutorialTip(const QString& mode, const QString& subMode) const {
    for (const TutorialfeedItem& item : tutorials_)
        if (item.subMode && sameName(item.mode, mode) && sameName(*item.subMode, subMode)) return TutorialItemTip{item};
    for (const TutorialfeedItem& item : tutorials_)
        if (!item.subMode && sameName(item.mode, mode)) return TutorialItemTip{item};
    return std::nullopt;
}
