// The plane-at-angle tool's selection, gizmo, angle and commit.
#include "engine/tools/planeatangleinputmanager.h"

#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/sketch/planeelement.h"
#include "engine/tools/constructionplanetool.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/tools/selection.h"

#include <cmath>
#include <utility>

namespace zp {

namespace {

// The rotation by angle about the unit axis through the world origin, from its quaternion.
double4x4 rotationAbout(double3 a, double angle) {
    // The axis must have length 1, or the matrix is no pure rotation. A quarter turn about (0, 0,
    // 1) gives s = w = z = 0.7071, so r[0] becomes (0, 1, 0, 0): x is carried onto y.
    const double s = std::sin(angle / 2), w = std::cos(angle / 2);
    const double x = a.x * s, y = a.y * s, z = a.z * s;
    double4x4 r = double4x4::identity();
    r[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0};
    r[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0};
    r[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0};
    return r;
}

}  // namespace

PlaneAtAngleInputManager::PlaneAtAngleInputManager()
    : InputManagerWithSelection(SelectionFilter::Axis | SelectionFilter::SketchCurve, false) {}

std::shared_ptr<InputManager> PlaneAtAngleInputManager::create() {
    return std::make_shared<PlaneAtAngleInputManager>();
}

Workplane PlaneAtAngleInputManager::referencePlane(double3 axisOrigin, double3 axisDirection) {
    // Taken as a normal, the axis yields a y axis square to it; with that as the normal, the plane
    // contains the axis.
    const double3 y0 = Workplane::fromOriginAndNormal(axisOrigin, axisDirection).yAxis;
    return Workplane::fromOriginXAxisAndNormal(axisOrigin, axisDirection, y0);
}

void PlaneAtAngleInputManager::selectionDidUpdate() {
    auto& engine = Engine::shared();
    auto axis = engine.selection->axis();
    // With no axis in the selection, the plane, gizmo and angle of the last one stay as they are.
    if (!axis) return;
    axisOrigin = axis->origin;
    axisDirection = axis->direction;
    basePlane = std::make_shared<Workplane>(referencePlane(axisOrigin, axisDirection));
    planeElement = std::make_shared<PlaneElement>(*basePlane);
    planeElement->visibility = Element::Visible;
    setAlwaysExtend(true);
    // A new axis starts from 0 with a fresh gizmo: an old one would carry the plane off the new axis.
    angle = 0;
    gizmoTransform = double4x4::identity();
    // Read before the gizmo is replaced: it decides between opening the panel and only setting the
    // open field to 0.
    const bool first = !gizmo;
    if (gizmo) removeManipulator(gizmo);
    // The tool owns the gizmo, which gets a weak pointer back, so the two form no ownership cycle.
    // shared_from_this needs a tool held by a shared_ptr, as create() makes it.
    gizmo = std::make_shared<RotateGizmoManipulator3D>(
        0, 0, kAngleId, 0, Workplane::fromOriginXAxisAndNormal(axisOrigin, basePlane->yAxis, -axisDirection),
        std::weak_ptr<Manipulator3DDelegate>(shared_from_this()));
    addManipulator(gizmo);
    // The ring starts out taken up, so its field floats beside it for typing.
    gizmo->selectInput(kAngleId);
    if (first) {
        engine.bridge->showInputPanel(InputPanel{
            {InputPanelField{Localization::localized("Angle"), FormatterType::Angle, kAngleId}}, makeUniqueId()});
        engine.bridge->setFocusToUniqueInput(kAngleId);
    } else {
        engine.bridge->setValueToUniqueInput(kAngleId, 0);
    }
    updateTemporaryDrawables();
}

void PlaneAtAngleInputManager::updateValue(int64_t, double value) {
    clickCommits = true;
    hoverSuspended = true;
    angle = value;
    updatePlane();
    updateTemporaryDrawables();
}

bool PlaneAtAngleInputManager::updateTransform(double4x4 const& transform) {
    // The angle follows through updateValue, which redraws.
    gizmoTransform = transform;
    return true;
}

void PlaneAtAngleInputManager::updatePlane() {
    // Both are null until an axis is chosen, and the element is null again once commit has handed
    // it over.
    if (!planeElement || !basePlane) return;
    // The transform supplies the origin only; the turn comes from angle, so it is not applied
    // twice.
    const double3 origin = (gizmoTransform * double4(axisOrigin, 1)).xyz();
    // Each call starts from the plane at angle 0, so 30 degrees and then 45 gives 45, not 75. The
    // matrix turns about a line through the world origin: a quarter turn about z takes (1, 0, 0)
    // to (0, 1, 0), so the origin has to be set afterwards.
    Workplane turned = basePlane->transformed(rotationAbout(axisDirection, angle));
    turned.setOrigin(origin);
    planeElement->setWorkplane(turned);
}

void PlaneAtAngleInputManager::updateTemporaryDrawables() { drawConstructionPlanePreview(*this, planeElement); }

void PlaneAtAngleInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
}

bool PlaneAtAngleInputManager::commit() {
    finished = true;
    // The exchange leaves null behind, so a second commit cannot hand over the same element.
    addConstructionPlane(std::exchange(planeElement, nullptr));
    return true;
}

void PlaneAtAngleInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Plane At Angle"),
                                          Localization::localized("Select an axis"));
}

}  // namespace zp
