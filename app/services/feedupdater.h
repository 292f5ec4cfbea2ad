// The updater of the direct-download build: it reads the update feed (updatefeed.h)
// at start, then at the settings' interval and whenever the user asks, and tells
// how each check ended. It never downloads or installs anything: a newer version
// is only offered, with its notes and its download page. A check can start while
// no other one is under way.
#pragma once

#include "app/services/updater.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>

class FeedUpdater : public Updater {
    Q_OBJECT
public:
    // A feed that does not answer within the timeout counts as a failed check.
    FeedUpdater(QUrl feed, QString currentVersion, std::chrono::milliseconds timeout = std::chrono::seconds(30),
                QObject* parent = nullptr);
    ~FeedUpdater() override;

    bool canCheckForUpdates() const override { return !reply_; }
    void checkForUpdates() override { check(true); }
    UpdaterSettings settings() const override { return settings_; }
    void setSettings(UpdaterSettings const& settings) override;

    // The first automatic check, at once, and the later ones at the interval.
    void start();
    // The automatic checks' clock, for observers such as tests.
    const QTimer& automaticChecks() const { return timer_; }

private:
    void check(bool userInitiated);
    void finish();

    QUrl feed_;
    QString currentVersion_;
    std::chrono::milliseconds timeout_;
    UpdaterSettings settings_;
    bool started_ = false;
    bool userInitiated_ = false;
    QTimer timer_;
    QNetworkAccessManager network_;
    QPointer<QNetworkReply> reply_;
};
