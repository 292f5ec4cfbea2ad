// The rotate-plane tool's selection, gizmo, turn and commit.
#include "engine/tools/rotateplaneinputmanager.h"

#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/sketch/planeelement.h"
#include "engine/tools/constructionplanetool.h"
#include "engine/tools/makeuniqueid.h"

#include <utility>

namespace zp {

// Turns a selected plane about a selected axis and adds the result as a construction plane. A
// selection holding both builds an untouched base plane, a preview element and a ring gizmo. Each
// transform the gizmo reports is applied to the base plane and redrawn, and commit hands the
// preview element over. The gizmo pointer also records whether the angle panel is up.
RotatePlaneInputManager::RotatePlaneInputManager()
    : InputManagerWithSelection(SelectionFilter::Axis | SelectionFilter::Face | SelectionFilter::SketchCurve |
                                    SelectionFilter::Plane,
                                false) {}

std::shared_ptr<InputManager> RotatePlaneInputManager::create() { return std::make_shared<RotatePlaneInputManager>(); }

// Projects the plane's origin onto the axis. Dividing by the squared length lets the direction
// have any non-zero length: origin (3,4,0) and direction (2,0,0) from the world origin give t =
// 6/4 = 1.5 and the pivot (3,0,0).
double3 RotatePlaneInputManager::pivotOf(Workplane const& plane, double3 axisOrigin, double3 axisDirection) {
    const double t = simd::dot(plane.origin - axisOrigin, axisDirection) / simd::dot(axisDirection, axisDirection);
    return axisOrigin + axisDirection * t;
}

Workplane RotatePlaneInputManager::gizmoFrame(double3 pivot, double3 axisOrigin, double3 axisDirection) {
    const double3 d = simd::normalize(axisDirection);
    // A frame whose normal is the axis supplies an x direction square to it, as the frame below
    // needs.
    const double3 across = Workplane::fromOriginAndNormal(axisOrigin, axisDirection).xAxis;
    return Workplane::fromOriginXAxisAndNormal(pivot, across, -d);
}

void RotatePlaneInputManager::selectionDidUpdate() {
    auto& engine = Engine::shared();
    auto input = engine.selection->planeAndAxis();
    if (input && input->workplane) {
        basePlane = input->workplane;
        planeElement = std::make_shared<PlaneElement>(*basePlane);
        planeElement->visibility = Element::Visible;
        setAlwaysExtend(true);
        const double3 o = input->axis.origin, d = input->axis.direction;
        pivot = pivotOf(*basePlane, o, d);
        // A fresh gizmo for every plane and axis: an old one would carry its turns about the old axis.
        const bool first = !gizmo;
        if (gizmo) removeManipulator(gizmo);
        gizmoTransform = double4x4::identity();
        // The gizmo refers back weakly because this tool owns it; shared_from_this needs the tool
        // to be held by a shared_ptr, as create() does.
        gizmo = std::make_shared<RotateGizmoManipulator3D>(0, 0, kAngleId, 0, gizmoFrame(pivot, o, d),
                                                           std::weak_ptr<Manipulator3DDelegate>(shared_from_this()));
        addManipulator(gizmo);
        // The ring starts out taken up, so its field floats beside it for typing.
        gizmo->selectInput(kAngleId);
        if (first) {
            engine.bridge->showInputPanel(InputPanel{
                {InputPanelField{Localization::localized("Angle"), FormatterType::Angle, kAngleId}}, makeUniqueId()});
            engine.bridge->setFocusToUniqueInput(kAngleId);
        } else {
            // The panel is already open, so only its number goes back to zero, matching the
            // identity transform set above.
            engine.bridge->setValueToUniqueInput(kAngleId, 0);
        }
        updateTemporaryDrawables();
        return;
    }
    if (gizmo) {
        // The last plane stays shown, and a commit still adds it.
        clearManipulators();
        updateTemporaryDrawables();
        engine.bridge->showInputPanel(InputPanel{});
        // With the pointer empty, the next complete selection counts as the first and opens the
        // panel again.
        gizmo.reset();
    }
}

bool RotatePlaneInputManager::updateTransform(double4x4 const& transform) {
    gizmoTransform = transform;
    // The transform is the whole turn from the base plane, not a step: reports of 10 and then 15
    // degrees leave the plane at 15, not 25.
    if (planeElement && basePlane) planeElement->setWorkplane(basePlane->transformed(transform));
    clickCommits = true;
    hoverSuspended = true;
    updateTemporaryDrawables();
    return true;
}

void RotatePlaneInputManager::updateTemporaryDrawables() { drawConstructionPlanePreview(*this, planeElement); }

void RotatePlaneInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
}

bool RotatePlaneInputManager::commit() {
    finished = true;
    // The exchange empties the member, so the tool keeps no hold on the element it passes on; the
    // argument is null if no plane and axis were ever picked.
    addConstructionPlane(std::exchange(planeElement, nullptr));
    return true;
}

void RotatePlaneInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Rotate Plane"),
                                          Localization::localized("select face or plane and axis to rotate"));
}

}  // namespace zp
