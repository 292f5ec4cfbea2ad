#include "app/services/applicationupdater.h"

UpdaterSettings applicationUpdaterSettings() {
    using namespace std::chrono_literals;
    return {.automaticallyChecksForUpdates = true, .automaticallyDownloadsUpdates = false, .updateCheckInterval = 3600s};
}

std::unique_ptr<Updater> makeApplicationUpdater() {
    auto updater = std::make_unique<UnavailableUpdater>();
    updater->setSettings(applicationUpdaterSettings());
    return updater;
}
