// Tool dispatch: which tool a mode makes, how a tool is installed, and how
// pointer, key, value and colour input reaches the active tool.
#include "engine/engine.h"

#include "engine/atomicdatabase.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"
#include "engine/tools/appearanceinputmanager.h"
#include "engine/tools/bodybooleaninputmanager.h"
#include "engine/tools/convertmeshtobodyinputmanager.h"
#include "engine/tools/defaultinputmanager.h"
#include "engine/tools/extrudeinputmanager.h"
#include "engine/tools/facealigninputmanager.h"
#include "engine/tools/facedeleteinputmanager.h"
#include "engine/tools/faceoffsetinputmanager.h"
#include "engine/tools/facetaperinputmanager.h"
#include "engine/tools/filletchamferinputmanager.h"
#include "engine/tools/hollowinputmanager.h"
#include "engine/tools/inputmanager.h"
#include "engine/tools/loftbodyinputmanager.h"
#include "engine/tools/mirrorinputmanager.h"
#include "engine/tools/offsetplaneinputmanager.h"
#include "engine/tools/planeatangleinputmanager.h"
#include "engine/tools/projectinputmanager.h"
#include "engine/tools/revolveinputmanager.h"
#include "engine/tools/rotateplaneinputmanager.h"
#include "engine/tools/sectionwithsheetinputmanager.h"
#include "engine/tools/selection.h"
#include "engine/tools/sweptbodyinputmanager.h"
#include "engine/tools/transformwithgizmomanipulator.h"
#include "engine/undomanager.h"

namespace zp {

// Takes two turns when the mode changes under an unfinished tool. With Extrude active and Fillet
// asked for, the first call commits, marks the tool finished, queues itself and returns, and
// inputMode still says Extrude unless the commit changed it. The queued call finds the tool
// finished and installs Fillet. With no tool, or a finished one, the switch happens within the
// first call. An unchanged mode keeps the tool and sets just the sub-mode.
void Engine::setInputModeAndSubMode(InputMode mode, InputSubmode subMode) {
    if (mode != inputMode) {
        if (inputManager && !inputManager->finished) {
            // Commit first; the switch itself happens on a later turn, when the
            // committed tool reports finished.
            inputManager->commit();
            // Lets the queued call get past the test above. An unfinished tool would be committed
            // and queued again on each turn, and the switch would never come.
            inputManager->finished = true;
            dispatchOnMainQueue([this, mode, subMode] { setInputModeAndSubMode(mode, subMode); });
            return;
        }
        installToolFor(mode);
    }
    // Comes after the install, so the sub-mode goes to the new tool and not to the one it
    // replaced.
    setSubMode(subMode);
}

// The new tool is made while the old one is still in place, because createInputManager may take
// the sketch from the active sketch tool. The interface hears the sketch id before the tool is
// activated. For modes other than Sketch the id is all zero, meaning no sketch is edited.
void Engine::installToolFor(InputMode mode) {
    auto created = createInputManager(mode);
    bridge->activeSketch(created.activeSketch);
    startNewInputmanger(created.tool, mode);
}

// Does in one call what setInputModeAndSubMode may spread over two turns, since a switch left in
// the queue would run after the project has closed. It also installs a fresh default tool when the
// mode is already Default, where setInputModeAndSubMode would keep the old one.
void Engine::leaveToolOfClosingProject() {
    // Held: a tool's commit may itself install another tool.
    auto tool = inputManager;
    if (tool && !tool->finished) {
        // As a switch of tools would: the work goes into the project it was made in.
        tool->commit();
        // Set on the held tool, not on inputManager, which may by now be a tool the commit
        // installed.
        tool->finished = true;
    }
    // That commit, and any command still waiting, reaches the store before it closes.
    if (undoManager) undoManager->runWaitingSteps();
    selection->clear();
    bridge->setUIErrorMessage(std::nullopt);
    // A new default tool, deactivating the old one while its project is still open.
    installToolFor(input_mode::Default);
    // installToolFor leaves inputSubMode as the old tool had it, so it is set and reported here.
    setSubMode(input_submode::Default);
}

// Makes the tool without installing it. Modes that leave the switch by break, unknown ones
// included, get the default tool, yet the caller still records the mode it asked for: PlaneSection
// runs on a DefaultInputManager while inputMode says PlaneSection.
CreatedInputManager Engine::createInputManager(InputMode mode) {
    switch (mode) {
    case input_mode::Default:
    case input_mode::PlaneSection: break;
    case input_mode::Sketch: {
        auto tool = SketchInputManager::create();
        auto sketch = std::static_pointer_cast<SketchInputManager>(tool)->sketch;
        // The tool may come without a sketch; the all-zero id then reports that none is edited.
        return {tool, sketch ? sketch->zephanId : ZephanId{}};
    }
    case input_mode::Extrude: return {ExtrudeInputManager::create(), ZephanId{}};
    case input_mode::DeleteFace: return {FaceDeleteInputManager::create(), ZephanId{}};
    case input_mode::Hollow: return {HollowInputManager::create(), ZephanId{}};
    case input_mode::MoveFace: return {FaceOffsetInputManager::create(), ZephanId{}};
    case input_mode::Appearance: return {AppearanceInputManager::create(), ZephanId{}};
    case input_mode::Mirror: return {MirrorInputManager::create(), ZephanId{}};
    case input_mode::BodyBoolean: return {BodyBooleanInputManager::create(), ZephanId{}};
    case input_mode::Revolve: return {RevolveInputManager::create(), ZephanId{}};
    case input_mode::Transform: return {TransformWithGizmoManipulator::create(), ZephanId{}};
    case input_mode::AlignFace: return {FaceAlignInputManager::create(), ZephanId{}};
    case input_mode::ProjectOnPlane: {
        // Started from the sketch tool, the tool projects into the sketch being edited.
        auto current = std::dynamic_pointer_cast<SketchInputManager>(inputManager);
        // Works because the sketch tool is still the active one at this point. From another tool
        // the cast gives null, and the new tool gets no sketch.
        return {ProjectInputManager::create(current ? current->handOverSketch() : nullptr), ZephanId{}};
    }
    case input_mode::OffsetPlane: return {OffsetPlaneInputManager::create(), ZephanId{}};
    case input_mode::RotatePlane: return {RotatePlaneInputManager::create(), ZephanId{}};
    case input_mode::PlaneAtAngle: return {PlaneAtAngleInputManager::create(), ZephanId{}};
    case input_mode::Swept: return {SweptBodyInputManager::create(), ZephanId{}};
    case input_mode::Loft: return {LoftBodyInputManager::create(), ZephanId{}};
    // The section tool ignores the sketch being edited.
    case input_mode::SplitBody: return {SectionWithSheetInputManager::create(), ZephanId{}};
    case input_mode::Fillet:
    // One class serves both modes, so it is told which of the two it was made for.
    case input_mode::Chamfer: return {FilletChamferInputManager::create(mode), ZephanId{}};
    case input_mode::TaperFace: return {FaceTaperInputManager::create(), ZephanId{}};
    case input_mode::ConvertMeshToBody: return {ConvertMeshToBodyInputManager::create(), ZephanId{}};
    default: break;
    }
    return {std::make_shared<DefaultInputManager>(), ZephanId{}};
}

// Replaces the tool without committing it: callers that want its work kept commit first. The
// interface is emptied before activate, so what the new tool shows there is not wiped. A null tool
// changes nothing. The tool already in place is neither deactivated nor activated again, but its
// panel is cleared and its mode is reported.
void Engine::startNewInputmanger(std::shared_ptr<InputManager> tool, InputMode mode) {
    if (!tool) return;
    bridge->setUIMessage(std::nullopt, std::nullopt);
    bridge->showInputPanel(InputPanel{});
    bridge->setFocusToUniqueInput(0);
    bridge->showOptionsIcons({});
    bridge->showColorPicker(false);
    bridge->highlightElements({});
    if (tool != inputManager) {
        // A refusal shown when a tool ended stays until the user picks the next tool.
        if (mode != input_mode::Default) setToolMessage(std::nullopt);
        // The old tool is deactivated while inputManager still points to it, and the new one is
        // activated once inputManager points to it, so code that asks the engine for its tool
        // during either call gets the one concerned.
        if (inputManager) inputManager->deactivate();
        inputManager = std::move(tool);
        inputManager->activate();
    }
    inputManager->configureUndo();
    inputMode = mode;
    bridge->setInputMode(inputMode);
}

// The tool decides: it returns the sub-mode it took, which may differ from the one asked for, and
// that one is stored and reported. A tool must be installed. The local pointer also keeps it alive
// if it is replaced during its own call.
void Engine::setSubMode(InputSubmode const& subMode) {
    // A tool may hand over to another tool while it switches; that one has reported its own.
    auto tool = inputManager;
    const InputSubmode accepted = tool->setSubMode(subMode);
    if (tool != inputManager) return;
    inputSubMode = accepted;
    bridge->setInputSubMode(inputSubMode);
}

void Engine::confirm() {
    if (inputManager) inputManager->commitAndExit();
}

// Order matters: the commit records a command, runWaitingSteps applies it, and then the default
// tool goes in. If the mode is already Default by then, the last call sets just the sub-mode.
void Engine::finishActiveTool() {
    // As a switch of tools would, but nothing is left for a later turn: the commit's
    // command runs now, and with the tool finished the switch happens at once.
    if (inputManager && !inputManager->finished) {
        inputManager->commit();
        inputManager->finished = true;
    }
    if (undoManager) undoManager->runWaitingSteps();
    setInputModeAndSubMode(input_mode::Default, input_submode::Default);
}

// Unlike confirm and undo, this and the input methods below call the tool without a null test, so
// one must be installed before input arrives.
void Engine::keyPress(InputKey key, InputSubmode subMode) { inputManager->keyPressed(key, subMode); }

void Engine::setValueToUniqueInput(int64_t inputId, double value) { inputManager->setInputValue(inputId, value); }

void Engine::setColorFromColorPicker(float3 const& rgb) { inputManager->setColor(rgb); }

void Engine::updateOption(int64_t optionId) { inputManager->updateOption(optionId); }

// Keeps the direction's length as given. The camera matrix is copied into the event, so the event
// holds the camera of the moment it was made even if the view changes later.
TouchEvent Engine::makeEvent(TouchEvent::Source source, float3 const& origin, double3 direction,
                             TouchEvent::KeyModifier modifiers, float tolerance) const {
    TouchEvent e;
    e.rayOrigin = simd::convert<double>(origin);
    e.rayDirection = direction;
    e.pickTolerance = tolerance;
    e.source = source;
    e.modifiers = modifiers;
    e.cameraMatrix = projectionViewModelMatrix;
    return e;
}

// The direction is widened to double but not normalised, here and in the double click, drag and
// colour events: (0, 0, -2) reaches the tool as it is, while pointerMoved would pass (0, 0, -1).
void Engine::pointerClick(TouchEvent::Source s, float3 const& o, float3 const& d, TouchEvent::KeyModifier m, float t) {
    inputManager->pointerClick(makeEvent(s, o, simd::convert<double>(d), m, t));
}

void Engine::pointerDoubleClick(TouchEvent::Source s, float3 const& o, float3 const& d, TouchEvent::KeyModifier m,
                                float t) {
    inputManager->pointerDoubleClick(makeEvent(s, o, simd::convert<double>(d), m, t));
}

void Engine::pointerMoved(TouchEvent::Source s, float3 const& o, float3 const& d, TouchEvent::KeyModifier m, float t) {
    // Hover events carry a unit direction and are kept for the rotation pivot.
    auto event = makeEvent(s, o, simd::normalize(simd::convert<double>(d)), m, t);
    lastPointerMove = event;
    // The pivot is not worked out here: getViewManipulationCenter does so from lastPointerMove
    // when next asked. Clicks and drags touch neither field, so they leave the pivot as the last
    // hover set it.
    pivotNeedsUpdate = true;
    inputManager->pointerMoved(event);
}

void Engine::pointerDragStart(TouchEvent::Source s, float3 const& o, float3 const& d, TouchEvent::KeyModifier m,
                              float t) {
    inputManager->dragBegan(makeEvent(s, o, simd::convert<double>(d), m, t));
}

void Engine::pointerDragMoved(TouchEvent::Source s, float3 const& o, float3 const& d, TouchEvent::KeyModifier m,
                              float t) {
    inputManager->dragMoved(makeEvent(s, o, simd::convert<double>(d), m, t));
}

void Engine::pointerDragEnd(TouchEvent::Source s, float3 const& o, float3 const& d, TouchEvent::KeyModifier m,
                            float t) {
    inputManager->dragEnded(makeEvent(s, o, simd::convert<double>(d), m, t));
}

// A colour drag brings no source or modifiers of its own, so the event gets Pointer and 0.
void Engine::dropColor(float3 const& o, float3 const& d, float t, float3 const& rgb) {
    inputManager->dragColorDropped(makeEvent(TouchEvent::Source::Pointer, o, simd::convert<double>(d), 0, t), rgb);
}

void Engine::dragColorMoved(float3 const& o, float3 const& d, float t) {
    inputManager->dragColorMoved(makeEvent(TouchEvent::Source::Pointer, o, simd::convert<double>(d), 0, t));
}

// The id may name something inside a sketch: its owner is opened for editing, while the id itself
// is selected. Nothing happens if the owner is not a sketch. The current tool is replaced without
// a commit.
void Engine::editSketch(ZephanId id) {
    if (!database) return;
    auto sketch = database->perform([&](std::shared_ptr<Database> const& document) {
        return std::dynamic_pointer_cast<SketchElement>(document->findElementById(ZephanId::ownerElementId(id)));
    });
    if (!sketch) return;
    selection->clear();
    setVisibilityToElements(std::vector<ZephanId>{sketch->zephanId}, Element::Visible);
    auto tool = SketchInputManager::createForSketch(sketch, 0);
    selection->select(id, false);
    switchToSketchTool(tool, sketch->zephanId);
    // Selected once more because the old tool's deactivate and the new one's activate have run
    // since the first time.
    selection->select(id, false);
}

// A click on a sketch opens it in the sketch tool, dropping the current tool's uncommitted work; a
// click on another element goes to the default tool, which commits that work first. The lowest
// modifier bit overrides this while something is selected: with modifiers 3 (3 & 1 = 1) even a
// sketch is just passed to the selection.
void Engine::elementClickedOnSidebar(ZephanId id, uint16_t modifiers) {
    if (!database) return;
    auto element = database->perform(
        [&](std::shared_ptr<Database> const& document) { return document->findElementById(id); });
    if ((modifiers & 1) && !selection->empty()) {
        setInputModeAndSubMode(input_mode::Default, input_submode::Default);
        selection->selectFromList(id, modifiers);
        return;
    }
    if (!element) return;
    auto sketch = std::dynamic_pointer_cast<SketchElement>(element);
    if (!sketch) {
        // If the active tool was unfinished, the switch is still queued when this returns, so the
        // selection below is made with the old, committed tool in place.
        setInputModeAndSubMode(input_mode::Default, input_submode::Default);
        selection->selectFromList(id, modifiers);
        return;
    }
    // A click on the sketch already being edited leaves the tool, its pending work and the
    // selection alone.
    if (auto current = std::dynamic_pointer_cast<SketchInputManager>(inputManager);
        current && current->sketch == sketch)
        return;
    setVisibilityToElements(std::vector<ZephanId>{sketch->zephanId}, Element::Visible);
    auto tool = SketchInputManager::createForSketch(sketch, 0);
    selection->selectFromList(id, modifiers);
    switchToSketchTool(tool, sketch->zephanId);
    inputSubMode = inputManager->setSubMode(input_submode::Default);
    bridge->setInputSubMode(inputSubMode);
}

// Both callers have checked that a database is open, which the last step relies on. The cleanup
// follows startNewInputmanger, so the old tool is already deactivated when its drawables go.
void Engine::switchToSketchTool(std::shared_ptr<InputManager> tool, ZephanId sketchId) {
    bridge->activeSketch(sketchId);
    startNewInputmanger(std::move(tool), input_mode::Sketch);
    // The replaced tool was not committed: drop its preview and show every body it
    // had left out of the model push.
    database->perform([](std::shared_ptr<Database> const& document) {
        document->clearTemporaryDrawables();
        document->rebuildGPUVertexBuffer();
    });
}

void Engine::undo() {
    if (!inputManager) return;
    // While a modelling tool is active, undo cancels the tool instead of touching history.
    if (!undoEnabled) return inputManager->cancelAndExit();
    if (!undoManager || !database) return;
    undoManager->undo();
    // The history step changed the document, so both buffers, model and temporary, are rebuilt
    // after it to make the view match.
    database->perform([](std::shared_ptr<Database> const& document) {
        document->rebuildGPUVertexBuffer();
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

// While undo is disabled this does nothing, whereas undo would then cancel the active tool.
void Engine::redo() {
    if (!undoEnabled || !undoManager || !database) return;
    undoManager->redo();
    database->perform([](std::shared_ptr<Database> const& document) {
        document->rebuildGPUVertexBuffer();
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

}  // namespace zp
