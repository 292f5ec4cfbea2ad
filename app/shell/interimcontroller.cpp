/*
 * Creates a project and opens it through the engine in two steps, then updates the shell state. A
 * failure in creating or loading sets an error message and returns, leaving the project name and
 * the picker as they were.
 */
#include "app/shell/interimcontroller.h"

#include "engine/localization.h"

#include <QFileInfo>

InterimController::InterimController(EngineCalls& engine, ShellState& state, QObject* parent)
    : QObject(parent), engine_(engine), state_(state) {}

void InterimController::newProject() {
    const std::string path = engine_.createNewProject("");
    if (path.empty()) {
        state_.setFilesErrorMessage(ShellState::FilesError{QStringLiteral("New Project"),
                                                           QStringLiteral("The project folder could not be made")});
        return;
    }
    // The engine opens by id, which is the last part of the path: "/projects/abc" gives "abc".
    const std::string id = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    if (!engine_.openProjectStep1LoadFromDB(id)) {
        state_.setFilesErrorMessage(
            ShellState::FilesError{QStringLiteral("New Project"), QStringLiteral("The project could not be opened")});
        return;
    }
    // Reached only once the load has succeeded.
    engine_.openProjectStep2UpdateUI();
    state_.setCurrentProjectName(QString::fromStdString(Localization::localized("Untitled")));
    state_.setProjectPickerPresented(false);
}
