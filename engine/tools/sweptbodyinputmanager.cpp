// The preview shows the sweep's guides only; the swept solids appear at commit.
#include "engine/tools/sweptbodyinputmanager.h"

#include "engine/element.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/tools/selection.h"

namespace zp {

// Feeds the selected contours and curves to the sweep. Each selection change refreshes input and
// tries the operation inside the commit frame, with its guides going to preview; commit hands the
// same operation over once more to be recorded. The frame has to be started after construction, as
// create does, and the methods that need it do nothing useful without it.
SweptBodyInputManager::SweptBodyInputManager()
    : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Contour | SelectionFilter::SketchCurve,
                                false),
      preview(std::make_shared<AtomicDrawableGeometry>()) {}

std::shared_ptr<InputManager> SweptBodyInputManager::create() {
    auto tool = std::make_shared<SweptBodyInputManager>();
    tool->startCommitFrame();
    return tool;
}

NewBodyOperation SweptBodyInputManager::operation() const {
    // The closure holds its own pointer, so a later selection change that replaces input does not
    // alter an operation already handed out.
    auto swept = input;
    return [swept](std::shared_ptr<AtomicDrawableGeometry> const& guides) {
        return ParasolidBodyElement::createSweptBody(swept, guides);
    };
}

void SweptBodyInputManager::selectionDidUpdate() {
    input = Engine::shared().selection->contourElementsAndWorkplane();
    if (!input || !commitFrame) return;
    // Until there is a profile and a path, clicks go on selecting.
    if (!input->contours.empty() && !input->elements.empty()) {
        // Both lists are tested because input is already non-null with only contours or only
        // curves.
        clickCommits = true;
        hoverSuspended = true;
    }
    tryNewBodies(*commitFrame, preview, operation());
}

void SweptBodyInputManager::showPreview() {
    if (commitFrame) showGuides(*commitFrame, preview);
}

bool SweptBodyInputManager::commit() {
    finished = true;
    if (!commitFrame) return true;
    // With nothing to sweep, only the display is put back and the tool ends.
    if (!input) {
        commitFrame->restoreDisplay();
        return true;
    }
    return !commitNewBodies(*commitFrame, preview, operation(), input->sketchId);
}

void SweptBodyInputManager::cancel() { finished = true; }

void SweptBodyInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Swept"),
                                          Localization::localized("select contour and elements to swept body creation"));
}

}  // namespace zp
