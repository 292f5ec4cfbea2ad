/*
 * Joins a menu action to the updater: a child model drives its enabled state, and triggering it
 * calls the updater directly.
 */
#include "app/services/checkforupdatesview.h"

#include "app/commands/menutexts.h"
#include "app/services/updater.h"
#include "bridge/localizedtext.h"

CheckForUpdatesView::CheckForUpdatesView(Updater& updater, QObject* parent)
    : QAction(parent), updater_(updater), model_(new CheckForUpdatesViewModel(this)) {
    setText(localizedText(menutext::checkForUpdates));
    setObjectName(QStringLiteral("checkForUpdates"));
    setMenuRole(QAction::ApplicationSpecificRole);
    connect(model_, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, this, &QAction::setEnabled);
    model_->follow(updater_);
    // Needed because a QAction starts enabled and the model emits nothing while its flag stays
    // false.
    setEnabled(model_->canCheckForUpdates());
    connect(this, &QAction::triggered, this, [this] { updater_.checkForUpdates(); });
}
