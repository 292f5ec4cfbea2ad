// The hollow tool: faces to leave open, one wall thickness for every body they belong to.
#include "engine/tools/hollowinputmanager.h"

#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/tools/facearrow.h"
#include "engine/tools/selection.h"

#include <cmath>

namespace zp {

namespace {

CommitFrame::Operation hollowing(std::vector<BodyFaces> targets, double thickness) {
    return [targets = std::move(targets), thickness](std::shared_ptr<Database> const&) {
        BooleanOperationResult result;
        for (auto const& target : targets) {
            if (auto refused = target.body->hollowBody(target.faces, thickness)) {
                result.error = refused;
                return result;
            }
            result.modifiedBodies.push_back(target.body);
        }
        return result;
    };
}

}  // namespace

HollowInputManager::HollowInputManager()
    : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Face, false) {}

std::shared_ptr<InputManager> HollowInputManager::create() {
    auto tool = std::make_shared<HollowInputManager>();
    tool->startCommitFrame();
    return tool;
}

void HollowInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Hollow Face"),
                                          Localization::localized("select faces to hollow"));
}

void HollowInputManager::selectionDidUpdate() {
    // The arrow points into the material: the wall grows inwards from the open faces.
    followFaceSelection(*this, arrow, targets, {kSizeId, Localization::localized("Size")},
                        [](BodyFaces const& first, uint32_t face) {
                            auto anchor = first.body->computePointAndVectorParallelToFaceOnAGenericeFaceEdge(int(face));
                            // A face without an edge to stand on (a sphere's) takes the arrow
                            // inside it, against its normal: the tool runs there all the same.
                            if (!anchor) anchor = first.body->faceInteriorPointAndNormal(int(face));
                            if (anchor) anchor->second = -anchor->second;
                            return anchor;
                        });
}

void HollowInputManager::updateValue(int64_t, double value) {
    if (!commitFrame || targets.empty()) return;
    if (std::abs(value) < kZeroSize) {
        // Nothing previews, and the commit would use the last thickness: the arrow shows it.
        if (arrow) arrow->showValue(size);
        updateTemporaryDrawables();
        return;
    }
    clickCommits = true;
    hoverSuspended = true;
    // A refusal is shown by the frame and keeps the last good shell on screen, with the
    // arrow and its label at its thickness.
    refused = commitFrame->preview(hollowing(targets, value), std::nullopt, false).has_value();
    if (!refused) size = value;
    else if (arrow) arrow->showValue(size);
    updateTemporaryDrawables();
}

void HollowInputManager::updateTemporaryDrawables() {
    if (commitFrame) commitFrame->pushTemporary([this](DrawableGeometry& into) { appendManipulatorGeometry(into); });
}

bool HollowInputManager::commit() {
    finished = true;
    auto& engine = Engine::shared();
    if (std::abs(size) >= kZeroSize) {
        engine.selection->clear();
        return createHollow(size);
    }
    const bool faces = !targets.empty();
    cancel();
    // No shell: what was missing stays in the message area once the tool has ended. A
    // refused thickness has said so already.
    if (!faces)
        engine.setToolMessage(Localization::localized("select faces to hollow"));
    else if (!refused)
        engine.setToolMessage(Localization::localized("type the wall thickness"));
    return false;
}

bool HollowInputManager::createHollow(double thickness) {
    if (std::abs(thickness) < kZeroSize || !commitFrame) return true;
    clearManipulators();
    arrow.reset();
    return !commitFrame->commit(hollowing(targets, thickness));
}

void HollowInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
    clearManipulators();
    arrow.reset();
    if (commitFrame) commitFrame->restoreDisplay();
}

}  // namespace zp
