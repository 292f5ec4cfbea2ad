// Every body moves along the first face's arrow, so faces of several bodies move
// the same way; a typed zero keeps the last distance, and the arrow shows it.
#include "engine/tools/faceoffsetinputmanager.h"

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

CommitFrame::Operation offsetting(std::vector<BodyFaces> targets, double3 direction, double distance) {
    return [targets = std::move(targets), direction, distance](std::shared_ptr<Database> const&) {
        BooleanOperationResult result;
        for (auto const& target : targets) {
            if (auto refused = target.body->offsetFaces(target.faces, direction, distance)) {
                result.error = refused;
                return result;
            }
            result.modifiedBodies.push_back(target.body);
        }
        return result;
    };
}

}  // namespace

FaceOffsetInputManager::FaceOffsetInputManager()
    : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Face, false) {}

std::shared_ptr<InputManager> FaceOffsetInputManager::create() {
    auto tool = std::make_shared<FaceOffsetInputManager>();
    tool->startCommitFrame();
    return tool;
}

void FaceOffsetInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Move Face"),
                                          Localization::localized("select faces to move"));
}

void FaceOffsetInputManager::selectionDidUpdate() {
    // The bodies as they stand; the distance still waits for the commit.
    if (!followFaceSelection(*this, arrow, bodyFaces, {kDistanceId, Localization::localized("Distance")},
                             [](BodyFaces const& first, uint32_t face) {
                                 return first.body->faceInteriorPointAndNormal(int(face));
                             }))
        updateTemporaryDrawables();
}

void FaceOffsetInputManager::updateValue(int64_t, double value) {
    if (!commitFrame) return;
    if (std::abs(value) < kZeroDistance) {
        // The commit would still move by the last distance: the arrow shows that one.
        if (arrow) arrow->showValue(distance);
        updateTemporaryDrawables();
        return;
    }
    clickCommits = true;
    hoverSuspended = true;
    if (bodyFaces.empty() || !arrow) {
        distance = value;
        updateTemporaryDrawables();
        return;
    }
    // A refusal is shown by the frame and stays; the last good preview and its distance,
    // which the arrow goes back to, stay too.
    if (!commitFrame->preview(offsetting(bodyFaces, arrow->axis(), value), std::nullopt, false)) distance = value;
    else arrow->showValue(distance);
    updateTemporaryDrawables();
}

void FaceOffsetInputManager::updateTemporaryDrawables() {
    if (commitFrame) commitFrame->pushTemporary([this](DrawableGeometry& into) { appendManipulatorGeometry(into); });
}

bool FaceOffsetInputManager::commit() {
    finished = true;
    // Without an arrow there is no direction to move along: nothing is recorded.
    if (std::abs(distance) < kZeroDistance || !arrow || bodyFaces.empty() || !commitFrame) {
        cancel();
        return true;
    }
    const double3 direction = arrow->axis();
    Engine::shared().selection->clear();
    clearManipulators();
    arrow.reset();
    return !commitFrame->commit(offsetting(bodyFaces, direction, distance));
}

void FaceOffsetInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
    clearManipulators();
    arrow.reset();
    if (commitFrame) commitFrame->restoreDisplay();
}

}  // namespace zp
