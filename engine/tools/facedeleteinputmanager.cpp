// The deletion runs only at commit: a preview of it would cost a heal per click.
#include "engine/tools/facedeleteinputmanager.h"

#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/tools/selection.h"

namespace zp {

FaceDeleteInputManager::FaceDeleteInputManager()
    : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Face, false) {}

std::shared_ptr<InputManager> FaceDeleteInputManager::create() {
    auto tool = std::make_shared<FaceDeleteInputManager>();
    tool->startCommitFrame();
    Engine::shared().setUiMessage(std::nullopt);
    return tool;
}

void FaceDeleteInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Delete Faces"),
                                          Localization::localized("select faces to delete"));
}

void FaceDeleteInputManager::selectionDidUpdate() {
    const auto faces = Engine::shared().selection->faces(false);
    // Emptied before the early return, so a commit after everything was deselected finds no
    // targets and ends with the message instead of deleting faces picked earlier.
    targets.clear();
    // Deselecting everything leaves the screen as it was.
    if (faces.empty()) return;
    setAlwaysExtend(true);
    targets = groupFacesByBody(faces);
    if (targets.empty() || !commitFrame) return;
    // The bodies as they stand, drawn from the preview layer instead of the model's.
    auto shown = targets;
    commitFrame->preview([shown](std::shared_ptr<Database> const&) { return bodiesOf(shown); }, std::nullopt,
                         false);
    showPreview();
}

// Pushes what the commit frame holds with no manipulator geometry added, as this tool has no
// handle to draw.
void FaceDeleteInputManager::showPreview() {
    if (commitFrame) commitFrame->pushTemporary();
}

// True means the tool ended without an error, which includes having no commit frame; false follows
// a refused deletion or an empty target list.
bool FaceDeleteInputManager::commit() {
    finished = true;
    Engine::shared().selection->clear();
    if (!commitFrame) return true;
    if (targets.empty()) {
        const auto message = Localization::localized("Modelling operation impossible");
        cancel();
        Engine::shared().setToolMessage(message);
        return false;
    }
    // The operation owns its own list of bodies and faces and does not read the tool's field when
    // it runs.
    auto chosen = targets;
    const auto error = commitFrame->commit([chosen](std::shared_ptr<Database> const&) {
        BooleanOperationResult result;
        for (auto const& target : chosen) {
            // The first refusal ends the loop: with three bodies and the second refusing, the
            // third is not touched and the result carries the error.
            if (auto refused = target.body->deleteFaces(target.faces)) {
                result.error = refused;
                return result;
            }
            // Runs once the faces of this body are gone, and before the body is reported as
            // modified.
            target.body->deleteRedundantTopology();
            result.modifiedBodies.push_back(target.body);
        }
        return result;
    });
    return !error;
}

void FaceDeleteInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
    if (commitFrame) commitFrame->restoreDisplay();
}

}  // namespace zp
