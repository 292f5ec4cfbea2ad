// Unlike the other tools, every preview result reaches the error line, so a good
// thickness clears the message an earlier one left.
#include "engine/tools/hollowinputmanager.h"

#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/tools/makeuniqueid.h"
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
    auto& engine = Engine::shared();
    const auto faces = engine.selection->faces(false);
    targets.clear();
    if (faces.empty()) {
        if (arrow) {
            clearManipulators();
            updateTemporaryDrawables();
            engine.bridge->showInputPanel(InputPanel{});
            arrow.reset();
        }
        return;
    }
    setAlwaysExtend(true);
    targets = groupFacesByBody(faces);
    if (targets.empty() || !commitFrame) return;
    auto shown = targets;
    commitFrame->preview([shown](std::shared_ptr<Database> const&) { return bodiesOf(shown); }, std::nullopt,
                         false);
    std::optional<std::pair<double3, double3>> anchor;
    {
        KernelHold hold;
        anchor = targets.front().body->computePointAndVectorParallelToFaceOnAGenericeFaceEdge(
            int(faces.front().topologyId));
    }
    if (!anchor) return;
    handleOrigin = anchor->first;
    handleDirection = -anchor->second;
    if (arrow) {
        arrow->setOriginAndDirection(handleOrigin, handleDirection);
        updateTemporaryDrawables();
        return;
    }
    arrow = std::make_shared<ArrowManipulator3D>(kSizeId, handleOrigin, handleDirection,
                                                 ArrowManipulator3D::Type::Plain,
                                                 std::weak_ptr<Manipulator3DDelegate>(shared_from_this()));
    addManipulator(arrow);
    engine.bridge->showInputPanel(
        InputPanel{{InputPanelField{Localization::localized("Size"), FormatterType::Length, kSizeId}}, makeUniqueId()});
    engine.bridge->setFocusToUniqueInput(kSizeId);
    updateTemporaryDrawables();
}

void HollowInputManager::updateValue(int64_t, double value) {
    if (std::abs(value) < kZeroSize || !commitFrame || targets.empty()) return;
    clickCommits = true;
    hoverSuspended = true;
    // A refusal is shown by the frame and keeps the last good preview on screen.
    if (commitFrame->preview(hollowing(targets, value), std::nullopt, false)) return;
    Engine::shared().setUiMessage(std::nullopt);
    size = value;
    updateTemporaryDrawables();
}

void HollowInputManager::updateTemporaryDrawables() {
    if (commitFrame) commitFrame->pushTemporary([this](DrawableGeometry& into) { appendManipulatorGeometry(into); });
}

bool HollowInputManager::commit() {
    finished = true;
    if (std::abs(size) >= kZeroSize) {
        Engine::shared().selection->clear();
        return createHollow(size);
    }
    cancel();
    return true;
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
