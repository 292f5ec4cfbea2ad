// The extrude tool's selection, values, previews and commit; the kernel work and
// the do/undo pair come from the commit frame.
#include "engine/tools/extrudeinputmanager.h"

#include "engine/database.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/tools/booleansubmode.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/tools/selection.h"

#include <cmath>
#include <unordered_set>

namespace zp {

ExtrudeInputManager::ExtrudeInputManager()
    : InputManagerWithSelection(SelectionFilter::Contour | SelectionFilter::Multiple, false) {}

// Preview and commit do nothing without a commit frame, so a working tool has to come from here or
// have its frame started separately.
std::shared_ptr<InputManager> ExtrudeInputManager::create() {
    auto tool = std::make_shared<ExtrudeInputManager>();
    tool->startCommitFrame();
    return tool;
}

BooleanMode ExtrudeInputManager::booleanModeForSubMode(InputSubmode subMode) {
    // The qualifier matters: without zp:: the name would find this member first and the call would
    // recurse for ever.
    return zp::booleanModeForSubMode(subMode);
}

void ExtrudeInputManager::updateValue(int64_t uniqueInputId, double value) {
    // The arrow is built with the same id as the distance field, so both name one value. An
    // unknown id changes neither value but still asks for a preview.
    if (uniqueInputId == kDistanceId) distance = value;
    else if (uniqueInputId == kDraftAngleId) draftAngle = value;
    preview(booleanModeForSubMode(Engine::shared().inputSubMode));
}

InputSubmode ExtrudeInputManager::setSubMode(InputSubmode requested) {
    Engine::shared().bridge->setInputSubMode(requested);
    // The requested mode is handed on directly, so the preview does not depend on the engine
    // having stored the new sub-mode yet.
    preview(booleanModeForSubMode(requested));
    return requested;
}

// The option id is not needed: preview reads the symmetric state from the bridge itself.
void ExtrudeInputManager::updateOption(int64_t) { preview(booleanModeForSubMode(Engine::shared().inputSubMode)); }

// Builds the kernel step shared by preview and commit. Contours, distance and angle are captured
// by value and the tool itself is not, so later changes to its fields cannot alter an operation
// already handed over. The visible bodies, by contrast, are read from the document each time the
// operation runs.
CommitFrame::Operation ExtrudeInputManager::operation(BooleanMode mode, bool symmetric) const {
    auto contours = input;
    const double d = distance;
    const double draft = draftAngle;
    return [contours, mode, d, draft, symmetric](std::shared_ptr<Database> const& document) {
        return parasolid::extrudeWithBoolean(contours->contours, contours->workplanes, mode,
                                             document->getAllParasolidVisibleElements(), symmetric, d, draft);
    };
}

void ExtrudeInputManager::preview(BooleanMode mode) {
    if (!commitFrame) return;
    // Nothing to sweep yet, or no distance: the previous preview, if any, stays.
    if (!input || input->contours.empty() || std::abs(distance) < kZeroDistance) {
        updateTemporaryDrawables();
        return;
    }
    // Reached only with contours and a usable distance, so neither flag is set while there is
    // still nothing to extrude.
    clickCommits = true;
    hoverSuspended = true;
    // A typed distance reaches the tool twice (through the arrow, then directly): the
    // second time nothing the result depends on has changed, so the preview stands.
    const bool symmetric = Engine::shared().bridge->isOptionIconActive(kSymmetricOptionId);
    const PreviewInputs inputs{input, mode, distance, draftAngle, symmetric};
    // The contours compare by pointer, not by content: a fresh selection result counts as a change
    // even when it holds the same regions, while repeating the same distance, angle, mode and
    // option runs the kernel once.
    if (inputs == lastPreview) return;
    lastPreview = inputs;
    ++previewRuns;
    commitFrame->preview(operation(mode, symmetric));
    updateTemporaryDrawables();
}

void ExtrudeInputManager::updateTemporaryDrawables() {
    if (!commitFrame) return;
    // The arrow is added through the callback, so it is drawn along with whatever the frame shows.
    commitFrame->pushTemporary([this](DrawableGeometry& into) { appendManipulatorGeometry(into); });
}

void ExtrudeInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
    clearManipulators();
    arrow.reset();
    if (commitFrame) commitFrame->restoreDisplay();
}

bool ExtrudeInputManager::commit() {
    finished = true;
    Engine::shared().selection->clear();
    clearManipulators();
    arrow.reset();
    if (!commitFrame) return true;
    // Nothing to record: the display goes back to the model as it stands.
    if (!input || input->contours.empty()) {
        commitFrame->restoreDisplay();
        return true;
    }
    // Regions were chosen and nothing comes of them: the user is told, not left to wonder.
    if (std::abs(distance) < kZeroDistance) {
        commitFrame->restoreDisplay();
        Engine::shared().setToolMessage(Localization::localized("Nothing was extruded: the distance is 0"));
        return false;
    }
    // Every sketch that gave a contour is hidden with the commit and shown again by undo.
    const std::unordered_set<ZephanId> sketches(input->sketchIds.begin(), input->sketchIds.end());
    // Returns a step that owns its copy of the ids, so undo and redo can run it after the tool is
    // gone.
    auto showSketches = [sketches](Element::VisibilityMode mode) {
        return [sketches, mode](std::shared_ptr<Database> const& document) {
            document->setVisibilityToElements(sketches, mode);
        };
    };
    const bool symmetric = Engine::shared().bridge->isOptionIconActive(kSymmetricOptionId);
    const BooleanMode mode = booleanModeForSubMode(Engine::shared().inputSubMode);
    const auto error = commitFrame->commit(operation(mode, symmetric), showSketches(Element::Hidden),
                                           showSketches(Element::Visible));
    // An error from the kernel step makes the commit report false.
    return !error;
}

void ExtrudeInputManager::selectionDidUpdate() {
    auto& engine = Engine::shared();
    auto found = engine.selection->contourAndWorkplane();
    // Contours and workplanes are parallel lists, so a differing count is refused as if nothing
    // were selected.
    if (found && !found->contours.empty() && found->workplanes.size() == found->contours.size() &&
        found->workplanes.front()) {
        setAlwaysExtend(true);
        input = found;
        // The arrow stands on the first contour's own plane.
        const Workplane& plane = *input->workplanes.front();
        const double2 centre = input->contours.front().averagePoint();
        // Takes the contour's 2D centre into space: with origin (0,0,10), axes along world x and y
        // and centre (2,3), the arrow stands at (2,3,10).
        const double3 origin = plane.origin + plane.xAxis * centre.x + plane.yAxis * centre.y;
        const double3 direction = plane.normal;
        // An arrow that exists is only moved. The option icon, panel and focus are set up once,
        // with the first valid selection, so adding a contour does not switch symmetric off or
        // replace the input panel.
        if (arrow) {
            arrow->setOriginAndDirection(origin, direction);
        } else {
            // The arrow gets a weak reference because the tool owns the arrow; a strong one would
            // keep both alive for ever. shared_from_this also requires the tool to be held by a
            // shared_ptr already.
            arrow = std::make_shared<ArrowManipulator3D>(kDistanceId, origin, direction,
                                                         ArrowManipulator3D::Type::Plain,
                                                         std::weak_ptr<Manipulator3DDelegate>(shared_from_this()));
            addManipulator(arrow);
            engine.bridge->showOptionsIcons(
                {OptionIcon{Localization::localized("Symmetric"), "booliean-extrude-symetric", kSymmetricOptionId}});
            engine.bridge->setOptionIconActive(kSymmetricOptionId, false);
            engine.bridge->showInputPanel(
                InputPanel{{InputPanelField{Localization::localized("Distance"), FormatterType::Length, kDistanceId},
                            InputPanelField{Localization::localized("Draft Angle"), FormatterType::Angle,
                                            kDraftAngleId}},
                           makeUniqueId()});
            engine.bridge->setFocusToUniqueInput(kDistanceId);
        }
        updateTemporaryDrawables();
        return;
    }
    // No usable contours are left: the arrow and panel go. Resetting the arrow also makes the next
    // valid selection build the whole set-up again.
    if (arrow) {
        clearManipulators();
        updateTemporaryDrawables();
        engine.bridge->showInputPanel(InputPanel{});
        arrow.reset();
    }
}

void ExtrudeInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Extrude"),
                                          Localization::localized("select contours to extrude"));
}

}  // namespace zp
