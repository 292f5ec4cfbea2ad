// The appearance tool: targets taken once from the selection, live recolouring of
// their drawables, and a command that stores the colour and puts the old ones back.
#include "engine/tools/appearanceinputmanager.h"

#include "engine/atomicdatabase.h"
#include "engine/database.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"

namespace zp {

namespace {

// The id holds its type as a raw byte, hence the casts.
bool isBodyOrMesh(ZephanId const& id) {
    return id.type == uint8_t(ZephanId::Type::Body) || id.type == uint8_t(ZephanId::Type::Mesh);
}

// Sets, redraws and saves the colour of each target that still exists.
void storeColors(Database& document, std::vector<ZephanId> const& targets,
                 std::function<std::optional<float3>(ZephanId const&)> const& colorOf) {
    // Commit's do and undo steps share this loop and differ in colorOf: one colour for all
    // targets, or each target's own earlier one. A target without a colour is left as it is.
    for (auto const& id : targets) {
        auto element = document.findElementById(id);
        auto color = colorOf(id);
        if (!element || !color) continue;
        element->setColor(*color);
        element->generateVertexBuffers(false);
        document.update(element);
    }
    // Once after the loop, so one rebuild covers all the targets.
    document.rebuildGPUVertexBuffer();
}

}  // namespace

AppearanceInputManager::AppearanceInputManager()
    : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Body | SelectionFilter::Mesh, false) {}

std::shared_ptr<InputManager> AppearanceInputManager::create() { return std::make_shared<AppearanceInputManager>(); }

void AppearanceInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Change body appearance"),
                                          Localization::localized("select body"));
}

// The first update that holds a body or mesh fixes the targets; later ones return at once, so the
// set cannot change while colours are being tried.
void AppearanceInputManager::selectionDidUpdate() {
    if (!targets.empty()) return;
    auto& engine = Engine::shared();
    for (auto const& id : engine.selection->ids())
        if (isBodyOrMesh(id)) targets.push_back(id);
    if (targets.empty()) return;
    engine.bridge->showColorPicker(true);
    engine.bridge->setUIMessage(Localization::localized("Change appearance"), Localization::localized("select color"));
    // Cleared after the ids are copied into targets, which the tool works from afterwards.
    engine.selection->clear();
    // The old colours are read before any preview, for undo to restore. An id that occurs twice
    // keeps its first entry.
    const auto firstColor = engine.database->perform([this](std::shared_ptr<Database> const& document) {
        for (auto const& id : targets)
            if (auto element = document->findElementById(id); element && !previousColors.count(id))
                previousColors[id] = element->color();
        // The picker starts from the first target alone: with a red and a blue body taken in that
        // order, it opens on red.
        auto first = document->findElementById(targets.front());
        return first ? std::optional(first->color()) : std::nullopt;
    });
    if (!firstColor) return;
    engine.bridge->setPickerColor(*firstColor);
    clickCommits = true;
    hoverSuspended = true;
    setAlwaysExtend(true);
}

// Each call replaces the chosen colour, so commit stores the last one.
void AppearanceInputManager::setColor(float3 const& rgb) {
    chosenColor = rgb;
    previewColor();
    highlighted.clear();
    Engine::shared().bridge->highlightElements({});
}

void AppearanceInputManager::previewColor() {
    if (!chosenColor) return;
    const float3 rgb = *chosenColor;
    // Recolours the drawables' triangles and leaves the element's own colour alone, which is what
    // lets cancel regenerate the old look.
    Engine::shared().database->perform([this, rgb](std::shared_ptr<Database> const& document) {
        for (auto const& id : targets) {
            auto element = document->findElementById(id);
            if (!element) continue;
            // Held for one target at a time and released before the buffer rebuild below.
            std::lock_guard lock(element->drawable->mutex);
            element->drawable->geometry->setMeshElementTriangleColor(rgb);
        }
        document->rebuildGPUVertexBuffer();
    });
}

bool AppearanceInputManager::commit() {
    finished = true;
    auto& engine = Engine::shared();
    // With no colour chosen or no targets the tool still finishes, but adds no undo step.
    if (!chosenColor || targets.empty() || !engine.undoManager) return true;
    const float3 rgb = *chosenColor;
    // The two operations capture copies, not the tool, so they can run after it is gone. With a
    // red body A and a blue body B and green chosen, the first makes both green and the second
    // returns A to red and B to blue.
    auto doTargets = targets;
    auto undoTargets = targets;
    auto before = previousColors;
    engine.undoManager->addUndoOperation(
        [doTargets, rgb](std::shared_ptr<Database> document) {
            storeColors(*document, doTargets, [rgb](ZephanId const&) { return std::optional(rgb); });
        },
        [undoTargets, before](std::shared_ptr<Database> document) {
            storeColors(*document, undoTargets, [&before](ZephanId const& id) -> std::optional<float3> {
                // A target that was already missing when colours were recorded has no entry, so
                // undo skips it.
                auto found = before.find(id);
                return found == before.end() ? std::nullopt : std::optional(found->second);
            });
        });
    return true;
}

void AppearanceInputManager::cancel() {
    finished = true;
    auto& engine = Engine::shared();
    engine.selection->clear();
    // Without a chosen colour nothing was previewed, so there is nothing to redraw.
    if (!chosenColor) return;
    // The drawables show the stored colours again; cancel-and-exit pushes them.
    engine.database->perform([this](std::shared_ptr<Database> const& document) {
        // No document update is needed, as the preview never changed the elements' stored colours.
        for (auto const& id : targets)
            if (auto element = document->findElementById(id)) element->generateVertexBuffers(false);
    });
}

}  // namespace zp
