// The revolve tool's selection, gizmo, angle, previews and commit; the kernel work
// and the do/undo pair come from the commit frame.
#include "engine/tools/revolveinputmanager.h"

#include "engine/database.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/tools/extrudeinputmanager.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/tools/selection.h"

#include <cmath>
#include <unordered_set>

namespace zp {

namespace {

// A quarter turn of -90 degrees about the gizmo's z axis, so that the ring's label
// stands on the contour's side of the axis.
double4x4 quarterTurn() {
    constexpr double c = 1.7938038903913487e-16;
    double4x4 m = double4x4::identity();
    m[0] = {c, -1, 0, 0};
    m[1] = {1, c, 0, 0};
    return m;
}

}  // namespace

RevolveInputManager::RevolveInputManager()
    : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Contour | SelectionFilter::Axis |
                                    SelectionFilter::Edge,
                                false) {}

std::shared_ptr<InputManager> RevolveInputManager::create() {
    auto tool = std::make_shared<RevolveInputManager>();
    tool->startCommitFrame();
    return tool;
}

Workplane RevolveInputManager::gizmoFrame(ContourAxisAndWorkplane const& input) {
    const double3 o = input.axisOrigin, d = input.axisDirection;
    double3 p = o;
    if (!input.contours.empty() && !input.workplanes.empty() && input.workplanes.front()) {
        const double2 c = input.contours.front().averagePoint();
        p = (input.workplanes.front()->toWorld * double4(c.x, c.y, 0, 1)).xyz();
    }
    const double t = simd::dot(d, p - o) / simd::dot(d, d);
    const double3 foot = o + d * t;
    const double3 radial = p - foot;
    const double reach = simd::length(radial);
    // A contour centred on the axis gives no direction towards it: any across the axis will do.
    const double3 x = reach > 1e-12 && std::isfinite(reach) ? radial / reach
                                                             : Workplane::fromOriginAndNormal(foot, d).xAxis;
    return Workplane::fromOriginXAxisAndNormal(foot, x, -d);
}

void RevolveInputManager::updateValue(int64_t uniqueInputId, double value) {
    if (uniqueInputId == kAngleId) angle = std::abs(value - kFullTurn) < kFullTurnSnap ? kFullTurn : value;
    preview(ExtrudeInputManager::booleanModeForSubMode(Engine::shared().inputSubMode));
}

bool RevolveInputManager::updateTransform(double4x4 const&) {
    updateTemporaryDrawables();
    return true;
}

InputSubmode RevolveInputManager::setSubMode(InputSubmode requested) {
    Engine::shared().bridge->setInputSubMode(requested);
    preview(ExtrudeInputManager::booleanModeForSubMode(requested));
    return requested;
}

CommitFrame::Operation RevolveInputManager::operation(BooleanMode mode) const {
    auto spun = input;
    const double a = angle;
    return [spun, mode, a](std::shared_ptr<Database> const& document) {
        return parasolid::revolveWithBoolean(spun->contours, spun->workplanes, spun->axisOrigin,
                                             spun->axisDirection, a, mode, document->getAllParasolidVisibleElements());
    };
}

void RevolveInputManager::preview(BooleanMode mode) {
    if (!commitFrame) return;
    // No angle: the previous preview, if any, stays.
    if (!input || input->contours.empty() || std::abs(angle) < kZeroAngle) {
        updateTemporaryDrawables();
        return;
    }
    clickCommits = true;
    hoverSuspended = true;
    // A grabbed ring hands a typed value on before the tool gets it itself: run the kernel once.
    const PreviewInputs asked{inputGeneration, mode, angle};
    if (previewed != asked) {
        previewed = asked;
        commitFrame->preview(operation(mode));
    }
    updateTemporaryDrawables();
}

void RevolveInputManager::updateTemporaryDrawables() {
    if (!commitFrame) return;
    commitFrame->pushTemporary([this](DrawableGeometry& into) { appendManipulatorGeometry(into); });
}

void RevolveInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
    clearManipulators();
    gizmo.reset();
    if (commitFrame) commitFrame->restoreDisplay();
}

bool RevolveInputManager::commit() {
    finished = true;
    Engine::shared().selection->clear();
    clearManipulators();
    gizmo.reset();
    if (!commitFrame) return true;
    // Nothing to record: the display goes back to the model as it stands.
    if (!input || input->contours.empty() || std::abs(angle) < kZeroAngle) {
        commitFrame->restoreDisplay();
        return true;
    }
    // Every sketch a contour came from is hidden with the commit and shown again by its undo.
    const std::unordered_set<ZephanId> sketches(input->sketchIds.begin(), input->sketchIds.end());
    auto showSketches = [sketches](Element::VisibilityMode mode) {
        return [sketches, mode](std::shared_ptr<Database> const& document) {
            document->setVisibilityToElements(sketches, mode);
        };
    };
    const auto error = commitFrame->commit(operation(ExtrudeInputManager::booleanModeForSubMode(
                                               Engine::shared().inputSubMode)),
                                           showSketches(Element::Hidden), showSketches(Element::Visible));
    return !error;
}

void RevolveInputManager::placeGizmo() {
    // A fresh gizmo for every fitting selection: an old one would keep its turns about the old axis.
    if (gizmo) removeManipulator(gizmo);
    gizmo = std::make_shared<RotateGizmoManipulator3D>(0, 0, kAngleId, 0, gizmoFrame(*input),
                                                       std::weak_ptr<Manipulator3DDelegate>(shared_from_this()));
    gizmo->setDisplayRotation(quarterTurn());
    addManipulator(gizmo);
}

void RevolveInputManager::selectionDidUpdate() {
    auto& engine = Engine::shared();
    auto found = engine.selection->contourAxisAndWorkplane();
    if (found && !found->contours.empty() && found->workplanes.size() == found->contours.size()) {
        input = found;
        ++inputGeneration;
        const bool first = !gizmo;
        placeGizmo();
        if (first) {
            engine.bridge->showInputPanel(InputPanel{
                {InputPanelField{Localization::localized("Revolve Angle"), FormatterType::Angle, kAngleId}},
                makeUniqueId()});
            engine.bridge->setFocusToUniqueInput(kAngleId);
        }
        updateTemporaryDrawables();
        return;
    }
    if (gizmo) {
        clearManipulators();
        updateTemporaryDrawables();
        engine.bridge->showInputPanel(InputPanel{});
        gizmo.reset();
    }
}

void RevolveInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Revolve"),
                                          Localization::localized("select contours and axis to revolve"));
}

}  // namespace zp
