// The application's updater as the program sees it: whether a check the user asks
// for can start now (observable), starting one, and the few settings given to it at
// creation. Finding, offering and installing updates are the updater's own business.
#pragma once

#include <QObject>

#include <chrono>

struct UpdaterSettings {
    bool automaticallyChecksForUpdates = false;
    bool automaticallyDownloadsUpdates = false;
    std::chrono::seconds updateCheckInterval{0};

    bool operator==(UpdaterSettings const&) const = default;
};

class Updater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool canCheckForUpdates() const = 0;
    // Starts a check the user asked for.
    virtual void checkForUpdates() = 0;
    virtual UpdaterSettings settings() const = 0;
    virtual void setSettings(UpdaterSettings const& settings) = 0;

signals:
    void canCheckForUpdatesChanged(bool canCheck);
};
