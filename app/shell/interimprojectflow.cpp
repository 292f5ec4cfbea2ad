/*
 * Creates a project, loads it by its id, updates the UI and then leaves the picker. A failed
 * creation or load stops before that, with an error message and the picker flag untouched.
 */
#include "app/shell/interimprojectflow.h"

#include "engine/localization.h"

#include <QFileInfo>

void openNewProjectInterim(EngineCalls& engine, ZephanControl& control) {
    const std::string path = engine.createNewProject("");
    // The id is the last part of the path: "/data/p1" gives "p1".
    const std::string id = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    if (path.empty() || !engine.openProjectStep1LoadFromDB(id)) {
        control.setFilesErrorMessage(ErrorMessage{QString::fromStdString(Localization::localized("New Project")),
                                                  QStringLiteral("The project could not be made")});
        return;
    }
    engine.openProjectStep2UpdateUI();
    control.setCurrentProjectName(QString::fromStdString(Localization::localized("Untitled")));
    // Comes last because MainViewContainer builds the project view when this flag changes, and the
    // view's title reads the project name as it is shown.
    control.setIsProjectPickerPresented(false);
}
