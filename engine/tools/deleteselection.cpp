/*
 * Turns the current selection into deletions. The ids are first sorted into elements, curves and
 * faces, and each non-empty group then goes to its own deletion call, elements first and faces
 * last. Curves are grouped once more by owning sketch, so a selection spanning two sketches makes
 * two separate erasures.
 */
#include "engine/tools/deleteselection.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/sketch/sketchelement.h"
#include "engine/tools/erasesketchcurves.h"
#include "engine/tools/selection.h"

#include <map>

namespace zp {

DeletionLists splitForDeletion(std::vector<ZephanId> const& ids) {
    DeletionLists lists;
    for (auto const& id : ids) {
        switch (ZephanId::Type(id.type)) {
        case ZephanId::Type::Body:
        case ZephanId::Type::Sketch:
        case ZephanId::Type::Plane:
        case ZephanId::Type::Mesh:
        case ZephanId::Type::MeshFacet: lists.elements.push_back(id); break;
        case ZephanId::Type::SketchGeometry:
        case ZephanId::Type::SketchCurveOnSheetEdge:
        case ZephanId::Type::Contour: lists.curves.push_back(id); break;
        case ZephanId::Type::Face: lists.faces.push_back(id); break;
        // Ids of other kinds, such as edges, are dropped silently: they stay selected but nothing
        // is deleted for them.
        default: break;
        }
    }
    return lists;
}

void deleteSelectedEntities() {
    auto& engine = Engine::shared();
    engine.setUiMessage(std::nullopt);
    const auto lists = splitForDeletion(engine.selection->ids());
    if (!lists.elements.empty()) engine.deleteElements(lists.elements.data(), lists.elements.size());
    if (!lists.curves.empty() && engine.database) {
        // Each sketch erases its own curves: handing every id to one sketch would
        // leave the curves of the others in place.
        std::map<uint32_t, std::vector<ZephanId>> bySketch;
        // The map sorts by id, so this list keeps the order of selection: curves from sketches 9,
        // 4, 9 are erased as 9, then 4.
        std::vector<uint32_t> order;
        for (auto const& id : lists.curves) {
            auto [it, added] = bySketch.try_emplace(id.elementId);
            if (added) order.push_back(id.elementId);
            it->second.push_back(id);
        }
        for (uint32_t sketchId : order) {
            // Only the lookup runs inside perform; eraseSketchCurves enters the document itself.
            auto sketch = engine.database->perform([&](std::shared_ptr<Database> const& document) {
                return document->findSketchElementById(ZephanId(ZephanId::Type::Sketch, sketchId, 0));
            });
            if (sketch) eraseSketchCurves(sketch, bySketch[sketchId]);
        }
    }
    if (!lists.faces.empty()) engine.deleteFaces(lists.faces);
}

}  // namespace zp
