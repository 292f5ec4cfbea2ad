/*
 * Picks the updater for a run: a FeedUpdater when a feed is set and the build is distributed
 * directly, otherwise an UnavailableUpdater. Both get the same fixed settings.
 */
#include "app/services/applicationupdater.h"

#include "app/services/feedupdater.h"

UpdaterSettings applicationUpdaterSettings() {
    using namespace std::chrono_literals;
    return {.automaticallyChecksForUpdates = true, .automaticallyDownloadsUpdates = false, .updateCheckInterval = 3600s};
}

std::unique_ptr<Updater> makeApplicationUpdater(const QUrl& feed, DeviceSystemInfo::DistributionSource source,
                                                const QString& currentVersion) {
    if (feed.isEmpty() || source != DeviceSystemInfo::DistributionSource::direct) {
        auto updater = std::make_unique<UnavailableUpdater>();
        updater->setSettings(applicationUpdaterSettings());
        return updater;
    }
    auto updater = std::make_unique<FeedUpdater>(feed, currentVersion);
    updater->setSettings(applicationUpdaterSettings());
    // Started last, so the hourly interval and the download choice are in place before it runs.
    updater->start();
    return updater;
}
