// The offset-plane tool's selection, arrow, distance and commit.
#include "engine/tools/offsetplaneinputmanager.h"

#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/sketch/planeelement.h"
#include "engine/tools/constructionplanetool.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/tools/selection.h"

#include <utility>

namespace zp {

OffsetPlaneInputManager::OffsetPlaneInputManager()
    : InputManagerWithSelection(SelectionFilter::Face | SelectionFilter::Plane, false) {}

std::shared_ptr<InputManager> OffsetPlaneInputManager::create() { return std::make_shared<OffsetPlaneInputManager>(); }

void OffsetPlaneInputManager::selectionDidUpdate() {
    auto& engine = Engine::shared();
    auto selected = engine.selection->plane();
    if (!selected || !selected->workplane) return;
    basePlane = selected->workplane;
    planeElement = std::make_shared<PlaneElement>(*basePlane);
    planeElement->visibility = Element::Visible;
    if (arrow) {
        arrow->setOriginAndDirection(basePlane->origin, basePlane->normal);
        // A new plane starts from 0. The arrow reports its 0 back, which also puts 0
        // in the field; the tool itself takes no value from that report.
        offset = 0;
        resettingArrow = true;
        arrow->setValue(kOffsetId, 0);
        resettingArrow = false;
    } else {
        arrow = std::make_shared<ArrowManipulator3D>(kOffsetId, basePlane->origin, basePlane->normal,
                                                     ArrowManipulator3D::Type::Plain,
                                                     std::weak_ptr<Manipulator3DDelegate>(shared_from_this()));
        addManipulator(arrow);
        engine.bridge->showInputPanel(
            InputPanel{{InputPanelField{Localization::localized("Offset"), FormatterType::Length, kOffsetId}},
                       makeUniqueId()});
        engine.bridge->setFocusToUniqueInput(kOffsetId);
    }
    updateTemporaryDrawables();
}

void OffsetPlaneInputManager::updateValue(int64_t, double value) {
    if (resettingArrow) return;
    offset = value;
    clickCommits = true;
    hoverSuspended = true;
    if (planeElement && basePlane) planeElement->setOrigin(basePlane->origin + basePlane->normal * value);
    updateTemporaryDrawables();
}

void OffsetPlaneInputManager::updateTemporaryDrawables() { drawConstructionPlanePreview(*this, planeElement); }

void OffsetPlaneInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
}

bool OffsetPlaneInputManager::commit() {
    finished = true;
    // Handed over once: a second commit has nothing left to add.
    addConstructionPlane(std::exchange(planeElement, nullptr));
    return true;
}

void OffsetPlaneInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Offset Plane"),
                                          Localization::localized("select face or plane to offset"));
}

}  // namespace zp
