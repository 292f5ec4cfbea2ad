#include "app/services/checkforupdatesviewmodel.h"

#include "app/services/updater.h"

void CheckForUpdatesViewModel::follow(Updater& updater) {
    assign(false);
    // The model is the connection's context: it ends with the model, while the updater lives on.
    connect(&updater, &Updater::canCheckForUpdatesChanged, this, &CheckForUpdatesViewModel::assign);
    assign(updater.canCheckForUpdates());
}

void CheckForUpdatesViewModel::assign(bool canCheck) {
    if (canCheck == canCheckForUpdates_) return;
    canCheckForUpdates_ = canCheck;
    emit canCheckForUpdatesChanged(canCheck);
}
