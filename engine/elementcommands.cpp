// Engine commands on elements outside any tool: visibility, names, colour,
// deleting elements or faces, and starting a sketch on a face. Model changes are
// undoable commands whose closures run later on the main queue.
#include "engine/engine.h"

#include "engine/atomicdatabase.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace zp {

// Changes the whole set inside one perform call and rebuilds the GPU buffer once at the end. No
// undo step is added here, and without a document the call does nothing.
void Engine::setVisibilityToElements(std::vector<ZephanId> const& ids, Element::VisibilityMode mode) {
    if (!database) return;
    const std::unordered_set<ZephanId> set(ids.begin(), ids.end());
    database->perform([&](std::shared_ptr<Database> const& document) {
        // Lives until the closure returns, so every row written by the change falls into one
        // transaction.
        StoreBatch batch(*document->storage);
        document->setVisibilityToElements(set, mode);
        document->rebuildGPUVertexBuffer();
    });
}

void Engine::setVisibilityToElements(ZephanId const* ids, std::size_t count, Element::VisibilityMode mode) {
    // Null is accepted only with a count of 0, which gives an empty list; with a larger count the
    // range below would read from null.
    if (!ids && count > 0) return;
    setVisibilityToElements(std::vector<ZephanId>(ids, ids + count), mode);
}

// The id may name a part of an element, so it is mapped to the owning element first.
void Engine::hide(ZephanId id) { setVisibilityToElements({ZephanId::ownerElementId(id)}, Element::Hidden); }

void Engine::hideOthers(ZephanId id) {
    if (!database) return;
    database->perform([&](std::shared_ptr<Database> const& document) {
        StoreBatch batch(*document->storage);
        document->hideOthers(ZephanId::ownerElementId(id));
        document->rebuildGPUVertexBuffer();
    });
}

void Engine::showAll() {
    if (!database) return;
    database->perform([](std::shared_ptr<Database> const& document) {
        StoreBatch batch(*document->storage);
        document->showAll();
        document->rebuildGPUVertexBuffer();
    });
}

// The id is looked up as given, without the owner mapping that hide does, and an unknown id
// changes nothing. The name is set before update, because update writes the row from the element's
// current state.
void Engine::renameElement(ZephanId id, std::string name) {
    if (!database) return;
    database->perform([&](std::shared_ptr<Database> const& document) {
        if (auto element = document->findElementById(id)) {
            element->setName(name);
            document->update(element);
        }
    });
}

void Engine::setColorToParasolidBody(ZephanId const& id, float3 const& rgb) {
    if (!database) return;
    database->perform([&](std::shared_ptr<Database> const& document) { document->setColorToParasolidBody(id, rgb); });
}

// Collects the elements with their positions, then hands the removal and its reversal to the undo
// manager as two closures; nothing is erased in this body itself. The mode and the selection are
// reset first, even when there turns out to be no document.
void Engine::deleteElements(ZephanId const* ids, std::size_t count) {
    setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    selection->clear();
    if (!database || !undoManager || (!ids && count > 0)) return;

    using Placed = std::pair<std::size_t, std::shared_ptr<Element>>;
    // Nothing is erased while collecting, so all positions refer to the same untouched list. Ids
    // that are not found are skipped.
    auto placed = database->perform([&](std::shared_ptr<Database> const& document) {
        std::vector<Placed> list;
        for (std::size_t i = 0; i < count; ++i) {
            auto position = document->findIndexOfElementById(ids[i]);
            if (!position) continue;
            auto element = document->elementAtIndex(*position);
            // An element named twice is deleted, and put back, once.
            const bool listed = std::any_of(list.begin(), list.end(), [&](auto const& p) { return p.second == element; });
            if (element && !listed) list.emplace_back(*position, element);
        }
        return list;
    });
    // Put back in ascending position, so each former position is right again.
    auto restoreOrder = placed;
    // Example: from A B C D, deleting B and D records positions 1 and 3. Inserting B at 1 gives A
    // B C, then D at 3 gives A B C D. D first would ask for position 3 in a list of two.
    std::sort(restoreOrder.begin(), restoreOrder.end(), [](auto const& a, auto const& b) { return a.first < b.first; });

    // The closures hold their own shared pointer to the kernel services and do not capture the
    // engine.
    auto kernelServices = kernel;
    // Taken before the removal can run, so going back to this mark returns the kernel to a state
    // that still has the bodies.
    const int mark = kernelServices->makePmark();
    undoManager->addUndoOperation(
        [placed, kernelServices](std::shared_ptr<Database> const& document) {
            // Elements are erased by pointer, not by position, so the order in which they were
            // named does not matter here.
            for (auto const& [position, element] : placed) {
                document->erase(element);
                // A body also has its kernel entity deleted. The element object itself stays alive
                // in both closures, which lets undo insert the same object again.
                if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(element))
                    kernelServices->deleteBody(body->bodyTag);
            }
            document->rebuildGPUVertexBuffer();
        },
        [restoreOrder, kernelServices, mark](std::shared_ptr<Database> const& document) {
            // The kernel goes back first, so the bodies exist again before their elements return
            // to the document.
            kernelServices->gotoPmark(mark);
            for (auto const& [position, element] : restoreOrder) document->insert(element, position);
            document->rebuildGPUVertexBuffer();
        });
}

// Unlike deleteElements, this changes the model at once, and the undo closures only move the
// kernel between two marks. It is all or nothing: if one body refuses, the bodies already changed
// are rolled back too.
void Engine::deleteFaces(std::vector<ZephanId> const& ids) {
    setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    selection->clear();
    if (!database || !undoManager) return;

    auto kernelServices = kernel;
    database->perform([&](std::shared_ptr<Database> const& document) {
        // Serves twice: as the point to return to on a refusal and as the target of undo.
        const int start = kernelServices->makePmark();
        // Grouped by body, the bodies in the order their first face was named.
        std::vector<std::pair<std::shared_ptr<ParasolidBodyElement>, std::vector<ZephanId>>> groups;
        for (auto const& id : ids) {
            // The topology number is used as the kernel's face tag. Faces without a body, or whose
            // body has no element in the document, are left out silently.
            const int body = kernelServices->getBodyFromFace(int(id.topologyId));
            if (body <= 0) continue;
            auto element = document->findParasolidElementByTag(body);
            if (!element) continue;
            auto group = std::find_if(groups.begin(), groups.end(), [&](auto const& g) { return g.first == element; });
            // insert may move the vector's storage, so the iterator it returns replaces the old
            // one before the face is added.
            if (group == groups.end()) group = groups.insert(groups.end(), {element, {}});
            group->second.push_back(id);
        }
        std::vector<std::shared_ptr<ParasolidBodyElement>> changed;
        for (auto const& [element, faces] : groups) {
            // A returned value is the refusal text to show; no value means the faces are gone.
            if (auto refusal = element->deleteFaces(faces)) {
                setUiMessage(*refusal);
                kernelServices->gotoPmark(start);
                // The bodies changed before the refusal are back in the kernel: redraw
                // them so the drawables match it again.
                for (auto const& body : changed) body->generateVertexBuffers(false);
                // Leaves before any row is written or an undo step is added. Example: A succeeds
                // and B refuses, so A is rolled back and redrawn, and its stored row was never
                // touched.
                return;
            }
            element->generateVertexBuffers(false);
            changed.push_back(element);
        }
        // The first run finds the kernel already at the end mark and so reports no
        // change: write the changed bodies' rows now, together.
        {
            StoreBatch batch(*document->storage);
            for (auto const& body : changed) document->update(body);
        }
        // Taken after all bodies have changed, so a redo brings back the whole deletion in one
        // move.
        const int end = kernelServices->makePmark();
        // Makes the closure for either direction. gotoPmark returns what the move changed, and the
        // document updates its elements from that delta.
        auto goTo = [kernelServices](int mark) {
            return [kernelServices, mark](std::shared_ptr<Database> const& db) {
                db->updateDatabaseByParasolidRollbackDelta(kernelServices->gotoPmark(mark));
                db->rebuildGPUVertexBuffer();
            };
        };
        // The forward closure comes first and the reversal second, as in deleteElements; swapping
        // them would exchange undo and redo.
        undoManager->addUndoOperation(goTo(end), goTo(start));
    });
}

void Engine::createSketchOnFace(ZephanId id, InputSubmode subMode) {
    if (id.type != uint8_t(ZephanId::Type::Face)) return;
    const int face = int(id.topologyId);
    // A face counts as usable when it is planar, or when it is facet or mixed geometry, which is
    // let through even if the planar test fails.
    if (kernel->isFacePlanar(face) || kernel->isEntityFacetOrMixed(face)) {
        // An open sketch is left first: only a new sketch tool takes its plane from the selection.
        if (inputMode == input_mode::Sketch) setInputModeAndSubMode(input_mode::Default, input_submode::Default);
        // The face must be selected before the mode changes, since the new sketch tool reads its
        // plane from the selection as it starts.
        selection->select(id, false);
        setInputModeAndSubMode(input_mode::Sketch, subMode);
    } else {
        setUiMessage(Localization::localized("Face not planar"));
    }
}

}  // namespace zp
