// The picture cache: one file per address, named by the address's SHA-256.
#include "app/services/remoteimageloader.h"

#include "app/services/wholefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

RemoteImageLoader::RemoteImageLoader(QString cacheFolder, QObject* parent)
    : QObject(parent), cacheFolder_(std::move(cacheFolder)), network_(new QNetworkAccessManager(this)) {}

RemoteImageLoader::~RemoteImageLoader() = default;

QString RemoteImageLoader::standardCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

// The hash gives 64 hex characters whatever the address holds, so slashes and long queries cannot
// upset the file name. Addresses that differ only in their query get separate files.
QString RemoteImageLoader::fileFor(const QUrl& url) const {
    const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return cacheFolder_ + QLatin1Char('/') + QString::fromLatin1(key);
}

std::optional<QByteArray> RemoteImageLoader::cached(const QUrl& url) const {
    // An empty folder name switches the cache off, here and in store; fileFor would otherwise
    // point at the file system's root.
    if (cacheFolder_.isEmpty()) return std::nullopt;
    QFile file(fileFor(url));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

void RemoteImageLoader::store(const QUrl& url, const QByteArray& bytes) const {
    // A cache that cannot be written only costs a download next time.
    if (cacheFolder_.isEmpty() || !QDir().mkpath(cacheFolder_)) return;
    saveWholeFile(fileFor(url), bytes);
}

QNetworkReply* RemoteImageLoader::get(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMilliseconds);
    // The loader keeps its own cache; Qt's would go by the server's expiry.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network_->get(request);
    // A declared length over 20971520 bytes ends the download early. When the server gives none,
    // total is -1 and the count of received bytes enforces the limit.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaximumImageBytes || total > kMaximumImageBytes) reply->abort();
    });
    // An aborted reply finishes too, so it is also deleted. Callers must read the bytes while
    // handling finished and keep no pointer afterwards.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return reply;
}
