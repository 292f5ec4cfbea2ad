// The preview shows the loft's guides only; the lofted solid appears at commit.
#include "engine/tools/loftbodyinputmanager.h"

#include "engine/element.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/tools/selection.h"

namespace zp {

LoftBodyInputManager::LoftBodyInputManager()
    : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Contour, false),
      preview(std::make_shared<AtomicDrawableGeometry>()) {}

std::shared_ptr<InputManager> LoftBodyInputManager::create() {
    auto tool = std::make_shared<LoftBodyInputManager>();
    // Without this call commitFrame stays null, and selectionDidUpdate, showPreview and commit
    // then do no modelling work.
    tool->startCommitFrame();
    return tool;
}

NewBodyOperation LoftBodyInputManager::operation() const {
    // The copied pointer keeps these sections alive inside the operation even after a later
    // selection change replaces input.
    auto sections = input;
    return [sections](std::shared_ptr<AtomicDrawableGeometry> const& guides) {
        return ParasolidBodyElement::createLoftedBody(sections, guides);
    };
}

void LoftBodyInputManager::selectionDidUpdate() {
    input = Engine::shared().selection->contourAndWorkplanes();
    if (!input || !commitFrame) return;
    // Until there are two sections, clicks go on selecting.
    if (input->contours.size() == 2) {
        clickCommits = true;
        hoverSuspended = true;
    }
    // This is reached with any number of contours in a fitting selection, not only with two.
    tryNewBodies(*commitFrame, preview, operation());
}

void LoftBodyInputManager::showPreview() {
    if (commitFrame) showGuides(*commitFrame, preview);
}

// Returns true when there is nothing to build, otherwise the negation of what commitNewBodies
// reports. The tool counts as finished on every path.
bool LoftBodyInputManager::commit() {
    finished = true;
    if (!commitFrame) return true;
    if (!input) {
        // Without fitting sections no operation is run; only the display is put back.
        commitFrame->restoreDisplay();
        return true;
    }
    return !commitNewBodies(*commitFrame, preview, operation(), input->sketchId);
}

void LoftBodyInputManager::cancel() { finished = true; }

void LoftBodyInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Loft"),
                                          Localization::localized("select contours loft body creation"));
}

}  // namespace zp
