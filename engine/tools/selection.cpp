// Changing the selection and reporting it: counts by kind, the selected ids and
// the measurement of one or two entities.
#include "engine/tools/selection.h"

#include "engine/atomicdatabase.h"
#include "engine/bridge.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidmeasurement.h"
#include "engine/sketch/sketchelement.h"

#include <algorithm>

namespace zp {

namespace {

// Keeps the list of selected ids and pushes every reported change to the bridge in the same
// sequence: counts by kind, the ids themselves, then a measurement. A select changes the list and
// reports at once through notifyChange, while append and remove only edit it, so a caller can make
// several edits and report them once at the end. The measurement is worked out afresh from the
// list, by the sketch for its curves and by the kernel for edges and faces.
InputCurrentSelection countByKind(std::vector<ZephanId> const& ids) {
    InputCurrentSelection counts;
    for (const auto& id : ids) {
        switch (ZephanId::Type(id.type)) {
        case ZephanId::Type::SketchGeometry: ++counts.sketchGeometries; break;
        case ZephanId::Type::Contour: ++counts.contours; break;
        case ZephanId::Type::Edge: ++counts.edges; break;
        case ZephanId::Type::Body: ++counts.bodies; break;
        case ZephanId::Type::Face: ++counts.faces; break;
        case ZephanId::Type::Axis: ++counts.axis; break;
        case ZephanId::Type::Plane:
        case ZephanId::Type::OriginPlane: ++counts.planes; break;
        case ZephanId::Type::Mesh: ++counts.meshes; break;
        case ZephanId::Type::MeshFacet: ++counts.meshFacet; break;
        default: break;
        }
    }
    return counts;
}

std::shared_ptr<SketchElement> sketchOf(ZephanId id) {
    auto& engine = Engine::shared();
    // Without a database the result is null, so callers test it before asking for a measurement.
    if (!engine.database) return nullptr;
    return engine.database->perform(
        [&](std::shared_ptr<Database> const& document) { return document->findSketchElementById(id); });
}

bool isType(ZephanId id, ZephanId::Type type) { return id.type == uint8_t(type); }

}  // namespace

bool Selection::contains(ZephanId id) const { return std::find(ids_.begin(), ids_.end(), id) != ids_.end(); }

void Selection::clear() {
    ids_.clear();
    auto& bridge = *Engine::shared().bridge;
    bridge.setCurrentSelection(InputCurrentSelection{});
    bridge.selectElements(ids_);
    bridge.setGeometryInfo(std::nullopt);
}

void Selection::select(ZephanId id, bool extend) {
    if (!extend) {
        // With 4 and 7 selected, extending by 4 leaves 7, extending by 9 gives 4, 7, 9, and a
        // plain select of 9 leaves 9 alone. New ids go to the end, so the list keeps the order of
        // picking.
        ids_.assign(1, id);
    } else if (auto it = std::find(ids_.begin(), ids_.end(), id); it != ids_.end()) {
        ids_.erase(it);
    } else {
        ids_.push_back(id);
    }
    notifyChange();
}

void Selection::selectFromList(ZephanId id, uint16_t modifiers) { select(id, (modifiers & 1) != 0); }

void Selection::append(ZephanId id) {
    // The test keeps the list free of duplicates, which the toggle in select counts on: it erases
    // one occurrence only.
    if (!contains(id)) ids_.push_back(id);
}

void Selection::remove(ZephanId id) { std::erase(ids_, id); }

void Selection::notifyChange() {
    auto& bridge = *Engine::shared().bridge;
    bridge.setCurrentSelection(countByKind(ids_));
    bridge.selectElements(ids_);
    sendGeometryInfo();
}

void Selection::sendGeometryInfo() {
    // Stays empty for a selection that cannot be measured and is sent all the same, so the figures
    // of an earlier selection do not linger.
    std::optional<GeometryInfo> info;
    if (ids_.size() == 1) {
        const ZephanId id = ids_[0];
        if (isType(id, ZephanId::Type::SketchGeometry)) {
            if (auto sketch = sketchOf(id)) info = sketch->measureCurve(id);
        } else if (isType(id, ZephanId::Type::Edge)) {
            info = parasolid::measureEdge(int(id.topologyId));
        } else if (isType(id, ZephanId::Type::Face)) {
            info = parasolid::measureFace(int(id.topologyId));
        }
    } else if (ids_.size() == 2 && ids_[0].type == ids_[1].type) {
        // The types are equal here, so testing a alone settles the kind of both.
        const ZephanId a = ids_[0], b = ids_[1];
        if (isType(a, ZephanId::Type::Face)) {
            info = parasolid::measureFaces(int(a.topologyId), int(b.topologyId));
        } else if (isType(a, ZephanId::Type::Edge)) {
            info = parasolid::measureEdges(int(a.topologyId), int(b.topologyId));
        } else if (isType(a, ZephanId::Type::SketchGeometry)) {
            auto first = sketchOf(a);
            // Two curves are measured together only when both lookups give the same sketch object.
            if (first && first == sketchOf(b)) info = first->measureCurves(a, b);
        }
    }
    Engine::shared().bridge->setGeometryInfo(info);
}

}  // namespace zp
