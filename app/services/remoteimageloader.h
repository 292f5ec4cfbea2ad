// Downloads of the pictures that remote image views show, through one network
// manager, with a disk cache that answers for an address whatever its age: a
// picture is fetched once and then read from the cache, even when the server's
// copy has changed.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class RemoteImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaximumImageBytes = 20 * 1024 * 1024;
    static constexpr int kTimeoutMilliseconds = 60000;

    explicit RemoteImageLoader(QString cacheFolder, QObject* parent = nullptr);
    ~RemoteImageLoader() override;

    // "images" in the user's cache folder.
    static QString standardCacheFolder();

    // The bytes kept for the address, if any.
    std::optional<QByteArray> cached(const QUrl& url) const;
    void store(const QUrl& url, const QByteArray& bytes) const;
    // A GET of the address; an answer beyond the size limit is aborted. The reply
    // belongs to the loader and goes when it finishes.
    QNetworkReply* get(const QUrl& url);

private:
    QString fileFor(const QUrl& url) const;

    QString cacheFolder_;
    QNetworkAccessManager* network_;
};
