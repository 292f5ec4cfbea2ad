// The one updater of a run, made by the application object at start. The
// direct-download build with an update feed gets the feed's updater; a build from a
// distribution's package (updated by the distribution) or one without a feed gets
// an updater that can never check: it keeps its settings and its flag stays false,
// which leaves "Check for Updates…" disabled.
#pragma once

#include "app/services/devicesysteminfo.h"
#include "app/services/updater.h"

#include <QUrl>

#include <memory>

// Automatic checks on, automatic downloads off, one automatic check an hour.
UpdaterSettings applicationUpdaterSettings();

class UnavailableUpdater : public Updater {
    Q_OBJECT
public:
    using Updater::Updater;

    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
    UpdaterSettings settings() const override { return settings_; }
    void setSettings(UpdaterSettings const& settings) override { settings_ = settings; }

private:
    UpdaterSettings settings_;
};

// Made once, started at once and given the application's settings.
std::unique_ptr<Updater> makeApplicationUpdater(const QUrl& feed, DeviceSystemInfo::DistributionSource source,
                                                const QString& currentVersion);
