// The application's updater as the program sees it: whether a check the user asks
// for can start now (observable), starting one, and the few settings given to it at
// creation, and how each check ended. Showing an offer is its presenter's business.
#pragma once

#include "app/services/updatefeed.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

struct UpdaterSettings {
    bool automaticallyChecksForUpdates = false;
    bool automaticallyDownloadsUpdates = false;
    std::chrono::seconds updateCheckInterval{0};

    bool operator==(UpdaterSettings const&) const = default;
};

// How one check ended, for whoever shows it.
struct UpdateCheckResult {
    enum class Outcome { newerVersion, upToDate, failed };
    Outcome outcome = Outcome::failed;
    bool userInitiated = false;
    std::optional<UpdateOffer> offer;  // set for a newer version
    QString error;                     // set for a failed check; for the log only

    bool operator==(UpdateCheckResult const&) const = default;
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
    void checkEnded(const UpdateCheckResult& result);
};
