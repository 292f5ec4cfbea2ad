// The application menu's "Check for Updates…" item: enabled only while the updater
// can start a check; choosing it asks the updater for a check and does nothing else.
#pragma once

#include "app/services/checkforupdatesviewmodel.h"

#include <QAction>

class Updater;

class CheckForUpdatesView : public QAction {
    Q_OBJECT
public:
    // The updater is shared, never owned: it lives as long as the process.
    CheckForUpdatesView(Updater& updater, QObject* parent = nullptr);

    CheckForUpdatesViewModel* checkForUpdatesViewModel() const { return model_; }

private:
    Updater& updater_;
    CheckForUpdatesViewModel* model_;
};
