// Erasing sketch curves as one undoable command; a selected region stands for
// the curves that bound it.
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/sketch/inputsubmodemanager.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"
#include "engine/undomanager.h"

#include <algorithm>

namespace zp {

namespace {

// Runs the erasing of sketch curves as one undo operation that can be played both ways. The given
// ids are first expanded into two duplicate-free lists, one of curve ids and one of the curve
// objects. The forward step removes by id, and the reverse step adds the kept objects back. Both
// steps finish by storing the sketch and refilling the tool's preview, so the model, the buffers
// and the screen change together.
void appendUnique(InputSubModeManager::ExpandedIds& result, ZephanId const& id,
                  std::shared_ptr<Geometry2D> const& curve) {
    if (std::find(result.ids.begin(), result.ids.end(), id) == result.ids.end()) result.ids.push_back(id);
    if (!curve) return;
    auto sameId = [&](auto const& c) { return c->zephanId == curve->zephanId; };
    if (std::none_of(result.curves.begin(), result.curves.end(), sameId)) result.curves.push_back(curve);
}

// The redraw, save and pushes that end every sketch command; the document lock is held.
void storeAndShow(Database& document, std::shared_ptr<SketchElement> const& sketch,
                  std::shared_ptr<SketchInputManager> const& tool) {
    // The sketch's vertices are regenerated before the document's buffer is rebuilt, since the
    // rebuild would otherwise work from the old curves.
    sketch->generateVertexBuffers(false);
    document.update(sketch);
    document.rebuildGPUVertexBuffer();
    refreshSketchToolPreview(document, tool);
}

}  // namespace

InputSubModeManager::ExpandedIds InputSubModeManager::expandIds(SketchElement const& sketch,
                                                                std::vector<ZephanId> const& ids) {
    ExpandedIds result;
    for (ZephanId const& id : ids) {
        if (id.type == uint8_t(ZephanId::Type::Contour)) {
            const auto contours = sketch.contoursWithId(id);
            for (Contour const& contour : *contours) {
                auto each = [&](std::shared_ptr<Geometry2D> const& curve) {
                    if (!curve) return;
                    // The id is copied because its type is changed for the lookup; the contour's
                    // own curve keeps its id.
                    ZephanId curveId = curve->zephanId;
                    curveId.type = uint8_t(ZephanId::Type::SketchGeometry);
                    // The sketch is asked for the curve, so the undo list holds the sketch's
                    // object and not the contour's. Two selected regions sharing an edge yield
                    // that edge once.
                    appendUnique(result, curveId, sketch.geometryWithId(curveId));
                };
                for (auto const& curve : contour.secondaryCurves) each(curve);
                for (auto const& curve : contour.curves) each(curve);
                for (auto const& loop : contour.loops)
                    for (auto const& curve : loop) each(curve);
            }
            continue;
        }
        if (auto curve = sketch.geometryWithId(id)) appendUnique(result, id, curve);
    }
    return result;
}

void InputSubModeManager::eraseElements(std::shared_ptr<SketchElement> const& sketch, std::vector<ZephanId> const& ids,
                                        std::weak_ptr<InputManager> const& owner) {
    auto& engine = Engine::shared();
    if (!sketch || !engine.undoManager) return;
    // Expansion has to come before the command runs: once the curves are removed, they can no
    // longer be looked up for undo.
    const ExpandedIds expanded = expandIds(*sketch, ids);
    // The tool is resolved anew at each run through the weak pointer, so the stored command does
    // not keep it alive. A null result just leaves the preview empty.
    auto tool = [owner] { return std::dynamic_pointer_cast<SketchInputManager>(owner.lock()); };
    engine.undoManager->addUndoOperation(
        [sketch, removed = expanded.ids, tool](std::shared_ptr<Database> const& document) {
            sketch->visibility = Element::Visible;
            for (ZephanId const& id : removed) sketch->removeGeometry(id);
            storeAndShow(*document, sketch, tool());
        },
        [sketch, curves = expanded.curves, tool](std::shared_ptr<Database> const& document) {
            sketch->visibility = Element::Visible;
            for (auto const& curve : curves) sketch->addGeometry(curve);
            storeAndShow(*document, sketch, tool());
        });
}

// With an empty owner the command finds no tool, so its refresh clears the temporary drawable
// without adding symbols or dimensions.
void InputSubModeManager::eraseSelection() { eraseElements(sketch, selectedIds(), {}); }

}  // namespace zp
