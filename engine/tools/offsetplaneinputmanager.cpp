// The offset-plane tool's selection, arrow, distance and commit.
#include "engine/tools/offsetplaneinputmanager.h"

#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/sketch/planeelement.h"
#include "engine/tools/constructionplanetool.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/tools/selection.h"

#include <utility>

namespace zp {

namespace {

// A face's own frame starts at a corner of its outer loop; the new plane, drawn as a
// square about its origin, is put over the face instead, on the same plane and axes.
std::shared_ptr<Workplane> overTheFace(Selection::Plane const& selected) {
    if (selected.id.type != uint8_t(ZephanId::Type::Face)) return selected.workplane;
    std::optional<std::pair<double3, double3>> inside;
    {
        KernelHold hold;
        inside = parasolid::faceInteriorPointAndNormal(int(selected.id.topologyId));
    }
    if (!inside) return selected.workplane;
    auto centred = std::make_shared<Workplane>(*selected.workplane);
    const double3 n = centred->normal;
    centred->setOrigin(inside->first - n * simd::dot(inside->first - centred->origin, n));
    return centred;
}

}  // namespace

OffsetPlaneInputManager::OffsetPlaneInputManager()
    : InputManagerWithSelection(SelectionFilter::Face | SelectionFilter::Plane, false) {}

std::shared_ptr<InputManager> OffsetPlaneInputManager::create() { return std::make_shared<OffsetPlaneInputManager>(); }

void OffsetPlaneInputManager::selectionDidUpdate() {
    auto& engine = Engine::shared();
    auto selected = engine.selection->plane();
    if (!selected || !selected->workplane) return;
    basePlane = overTheFace(*selected);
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
