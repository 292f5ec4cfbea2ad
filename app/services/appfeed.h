// The news and tutorial feed of the run: loads the last good copy from its cache
// file, then fetches the feed once from the server, publishes the news and the
// tutorials, and answers which tutorial belongs to a tool. Main thread only.
#pragma once

#include "app/services/appfeeddocument.h"
#include "app/services/appfeeditems.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

class AppfeedManager : public QObject {
    Q_OBJECT
public:
    struct Places {
        QUrl feed;         // the feed server's root; empty: nothing is fetched
        QString saveFile;  // the cache file; empty: none is read or written
    };
    // Bodies beyond this are refused: a feed is a few kilobytes.
    static constexpr qint64 kMaximumFeedBytes = 5 * 1024 * 1024;
    static constexpr int kTimeoutMilliseconds = 60000;

    // Both lists start empty; the cache load and the fetch follow in a later turn.
    explicit AppfeedManager(Places places, QObject* parent = nullptr);
    ~AppfeedManager() override;

    // "appfeed.json" in the program's data folder; empty when there is none.
    static QString standardSaveFile();

    const QList<AppfeedItem>& appfeed() const { return appfeed_; }
    const QList<TutorialfeedItem>& tutorials() const { return tutorials_; }
    const QString& saveFile() const { return places_.saveFile; }

    // Replaces the tutorials, then the news, each whole and in the given order.
    void apply(const QList<DownloadedAppfeedItem>& items);
    // The tutorial of exactly this mode and sub-mode, else the tool's video without
    // a sub-mode, else none; names compare without regard to letter case.
    std::optional<TutorialItemTip> tutorialTip(const QString& mode, const QString& subMode) const;

signals:
    void appfeedChanged();
    void tutorialsChanged();
    // The one fetch has ended, whatever its outcome (also when no feed is set).
    void fetchEnded();

private:
    void loadSavedFeed();
    void fetch();
    void fetched(const QByteArray& body);
    void save(const DownloadedAppfeed& feed);

    Places places_;
    QNetworkAccessManager* network_;
    QList<AppfeedItem> appfeed_;
    QList<TutorialfeedItem> tutorials_;
};
