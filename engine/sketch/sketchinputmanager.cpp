// The sketch tool: opening the sketch, switching sub-modes by code, forwarding
// events to the current sub-mode and keeping the tool's own curve selection.
#include "engine/sketch/sketchinputmanager.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/sketch/defaultsubmodemanager.h"
#include "engine/sketch/geometrysubmodemanager.h"
#include "engine/sketch/offset2dsubmodemanager.h"
#include "engine/sketch/translate2dsubmodemanager.h"
#include "engine/sketch/trimsubmodemanager.h"
#include "engine/sketch/inputsubmodemanager.h"
#include "engine/sketch/sameshape.h"
#include "engine/sketch/sketchelement.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"

namespace zp {

namespace {

Bridge& bridge() { return *Engine::shared().bridge; }

// The sub-mode of a code the tool knows; null for the others.
std::shared_ptr<InputSubModeManager> makeSubMode(InputSubmode code, std::weak_ptr<InputManager> owner,
                                                 std::shared_ptr<SketchElement> const& sketch) {
    if (code >= 1 && code <= 7) return std::make_shared<GeometrySubModeManager>(std::move(owner), sketch);
    switch (code) {
    case input_submode::Trim: return std::make_shared<TrimSubModeManager>(std::move(owner), sketch);
    case input_submode::Translate: return std::make_shared<Translate2dSubModeManager>(std::move(owner), sketch);
    case input_submode::Offset: return std::make_shared<Offset2dSubModeManager>(std::move(owner), sketch);
    case input_submode::Default: return std::make_shared<DefaultSubModeManager>(std::move(owner), sketch);
    default: return nullptr;
    }
}

}  // namespace

// Every edit is its own command: leaving the tool never has anything to commit.
SketchInputManager::SketchInputManager(std::shared_ptr<SketchElement> sketch)
    : InputManager(true), sketch(std::move(sketch)) {
    selection.max_load_factor(1.0f);
}

SketchInputManager::~SketchInputManager() = default;

std::shared_ptr<InputManager> SketchInputManager::createForSketch(std::shared_ptr<SketchElement> sketch,
                                                                  int32_t faceTag) {
    auto tool = std::make_shared<SketchInputManager>(std::move(sketch));
    tool->faceTag = faceTag;
    return tool;
}

std::shared_ptr<InputManager> SketchInputManager::create() {
    auto& engine = Engine::shared();
    // A sketch made here is appended by its command a turn later: until then the document lacks it.
    bool made = false;
    auto findOrMake = [&](auto find) {
        return engine.database->perform([&](std::shared_ptr<Database> const& document) {
            auto sketch = find(*document);
            made = document->findElementById(sketch->zephanId) != sketch;
            return sketch;
        });
    };
    auto remember = [&](std::shared_ptr<InputManager> const& tool, std::optional<ZephanId> plane) {
        auto sketchTool = std::static_pointer_cast<SketchInputManager>(tool);
        if (made && engine.undoManager) {
            sketchTool->creation = engine.undoManager->latestTicket();
            sketchTool->hiddenPlane = plane;
        }
        return tool;
    };
    if (engine.selection && !engine.selection->empty()) {
        if (auto plane = engine.selection->plane(); plane && plane->workplane) {
            auto sketch = findOrMake([&](Database& document) {
                return document.findLatestSketchOrCreateSketchFromWorkplane(plane->workplane);
            });
            // A plane element is hidden; a face id names no element, so nothing is.
            engine.setVisibilityToElements(std::vector<ZephanId>{plane->id}, Element::Hidden);
            engine.selection->clear();
            const bool onFace = plane->id.type == uint8_t(ZephanId::Type::Face);
            return remember(createForSketch(sketch, onFace ? int32_t(plane->id.topologyId) : 0),
                            onFace ? std::nullopt : std::optional<ZephanId>(plane->id));
        }
        if (auto single = engine.selection->singleSketchElement()) return createForSketch(single, 0);
    }
    auto sketch = findOrMake([](Database& document) { return document.findLatestSketchOrCreateANewOne(); });
    return remember(createForSketch(sketch, 0), std::nullopt);
}

InputSubmode SketchInputManager::setSubMode(InputSubmode code) {
    // The engine may drop this tool while it switches away from it.
    auto keepAlive = shared_from_this();
    // Typed sizes are not lost to the next sub-mode.
    if (auto drawing = std::dynamic_pointer_cast<GeometrySubModeManager>(currentSubMode))
        drawing->keepTypedShape(true);
    bridge().showInputPanel(InputPanel{});
    bridge().showOptionsIcons({});
    bridge().highlightElements({});
    // Keeping the current sub-mode needs one; without it, 11 opens the default one.
    if (code == input_submode::Rotate && !currentSubMode) code = input_submode::Default;
    if (code != input_submode::Translate && code != input_submode::Rotate) {
        selection.clear();
        notifySelection();
    }
    if (code != input_submode::Rotate) {
        auto next = makeSubMode(code, weak_from_this(), sketch);
        if (!next) {
            currentSubMode.reset();
            Engine::shared().setInputModeAndSubMode(input_mode::Default, input_submode::Default);
            return 0;
        }
        currentSubMode = std::move(next);
        if (code == input_submode::Translate) {
            const auto ids = selectedIds();
            bridge().selectElements(ids);
            currentSubMode->selectionDidUpdate(ids);
        }
    }
    auto sub = currentSubMode;
    sub->setSubMode(code);
    sub->showOptions();
    sub->redraw();
    return code;
}

void SketchInputManager::activate() {
    auto& engine = Engine::shared();
    sketch->setEditing(true);
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            document->temporaryDrawables->geometry->clear();
            if (faceTag != 0) {
                adoptFaceBoundary();
                sketch->generateVertexBuffers(false);
                // A sketch already in the document keeps the adopted curves in its row too.
                if (document->findElementById(sketch->zephanId) == sketch) document->update(sketch);
            }
        }
        document->rebuildGPUTemporaryVertexBuffer();
    });
    bridge().pushCurrentViewMatrix();
    sketch->visibility = Element::Visible;
    engine.setVisibilityToElements(std::vector<ZephanId>{sketch->zephanId}, Element::Visible);
}

void SketchInputManager::adoptFaceBoundary() {
    const std::size_t before = sketch->geometries.size();
    sketch->setContoursFromBody(faceTag);
    // A sketch opened on the same face again already holds its boundary: no second copy.
    std::vector<ZephanId> repeated;
    for (std::size_t i = before; i < sketch->geometries.size(); ++i)
        for (std::size_t j = 0; j < before; ++j)
            if (sameShape(sketch->geometries[i], sketch->geometries[j])) {
                repeated.push_back(sketch->geometries[i]->zephanId);
                break;
            }
    for (ZephanId const& id : repeated) sketch->removeGeometry(id);
}

void SketchInputManager::deactivate() {
    // Done, or another tool, keeps a shape whose sizes were typed. Its step runs now: the
    // sketch must hold it before an empty new sketch is dropped or the project closes.
    if (auto drawing = std::dynamic_pointer_cast<GeometrySubModeManager>(currentSubMode);
        drawing && drawing->keepTypedShape(false) && Engine::shared().undoManager)
        Engine::shared().undoManager->runWaitingSteps();
    sketch->setEditing(false);
    dropWhenLeftEmpty();
    // The camera first: its change redraws the sub-mode's preview, which must not outlive
    // the sketch.
    bridge().popCurrentViewMatrix();
    Engine::shared().database->perform([](std::shared_ptr<Database> const& document) {
        document->rebuildGPUVertexBuffer();
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            document->temporaryDrawables->geometry->clear();
        }
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

void SketchInputManager::configureUndo() { Engine::shared().enableUndo(true); }

// --- forwarding --------------------------------------------------------------------------------
// Each holds the sub-mode while it runs: a sub-mode may ask for its own replacement.

void SketchInputManager::pointerClick(TouchEvent const& event) {
    auto keepAlive = shared_from_this();
    InputManager::pointerClick(event);
    if (auto face = faceToStartOn(event)) {
        auto& engine = Engine::shared();
        // The switch replaces this tool: nothing of it is touched afterwards.
        engine.createSketchOnFace(*face, engine.inputSubMode);
        // A refused start ends the tool all the same: the empty sketch it opened goes with
        // it, and the refusal stays on screen.
        if (engine.inputManager.get() == this)
            engine.setInputModeAndSubMode(input_mode::Default, input_submode::Default);
        return;
    }
    if (auto sub = currentSubMode) sub->pointerClick(event);
}

void SketchInputManager::pointerDoubleClick(TouchEvent const& event) {
    InputManager::pointerDoubleClick(event);
    if (auto sub = currentSubMode) sub->pointerDoubleClick(event);
}

void SketchInputManager::pointerMoved(TouchEvent const& event) {
    InputManager::pointerMoved(event);
    if (auto sub = currentSubMode) sub->pointerMoved(event);
}

void SketchInputManager::dragBegan(TouchEvent const& event) {
    InputManager::dragBegan(event);
    if (auto sub = currentSubMode) sub->dragBegan(event);
}

void SketchInputManager::dragMoved(TouchEvent const& event) {
    InputManager::dragMoved(event);
    if (auto sub = currentSubMode) sub->dragMoved(event);
}

void SketchInputManager::dragEnded(TouchEvent const& event) {
    InputManager::dragEnded(event);
    if (auto sub = currentSubMode) sub->dragEnded(event);
}

void SketchInputManager::viewDidChange() {
    InputManager::viewDidChange();
    if (auto sub = currentSubMode) sub->viewDidChange();
}

void SketchInputManager::updateValue(int64_t inputId, double value) {
    if (auto sub = currentSubMode) sub->updateValue(inputId, value);
}

void SketchInputManager::updateOption(int64_t optionId) {
    if (auto sub = currentSubMode) sub->updateOption(optionId);
}

InputSubmode SketchInputManager::keyPressed(InputKey key, InputSubmode submode) {
    auto keepAlive = shared_from_this();
    if (auto sub = currentSubMode) return sub->keyPressed(key, submode);
    Engine::shared().setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    return submode;
}

// --- selection ------------------------------------------------------------------------------------

std::vector<ZephanId> SketchInputManager::selectedIds() const { return {selection.begin(), selection.end()}; }

void SketchInputManager::notifySelection() {
    const auto ids = selectedIds();
    bridge().selectElements(ids);
    if (auto sub = currentSubMode) sub->selectionDidUpdate(ids);
}

void SketchInputManager::setSelection(std::vector<ZephanId> const& ids) {
    selection.clear();
    selection.insert(ids.begin(), ids.end());
    notifySelection();
}

void SketchInputManager::toggleSelection(std::vector<ZephanId> const& ids) {
    for (ZephanId const& id : ids)
        if (!selection.erase(id)) selection.insert(id);
    if (!ids.empty()) notifySelection();
}

void SketchInputManager::clearSelection() {
    selection.clear();
    notifySelection();
}

std::vector<MeshSymbolVertex> SketchInputManager::keyPointSymbols() const {
    std::vector<MeshSymbolVertex> symbols;
    if (!sketch || !sketch->workplane) return symbols;
    double4x4 const& W = sketch->workplane->toWorld;
    for (SketchKeyPoint const& entry : sketch->keyPoints) {
        const auto kind = entry.keyPoint.kind;
        if (int32_t(kind) > 3) continue;
        const double2 p = entry.keyPoint.point;
        symbols.push_back({simd::convert<float>((W * double4(p.x, p.y, 0, 1)).xyz()),
                           int16_t(kind == KeyPoint::Kind::MidPoint ? 6 : 5)});
    }
    return symbols;
}

}  // namespace zp
