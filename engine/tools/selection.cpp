#include "engine/tools/selection.h"

#include "engine/bridge.h"
#include "engine/engine.h"

#include <algorithm>

namespace zp {

bool Selection::contains(ZephanId id) const { return std::find(ids_.begin(), ids_.end(), id) != ids_.end(); }

void Selection::clear() {
    ids_.clear();
    report();
}

void Selection::select(ZephanId id, bool extend) {
    if (!extend) {
        ids_.assign(1, id);
    } else if (auto it = std::find(ids_.begin(), ids_.end(), id); it != ids_.end()) {
        ids_.erase(it);
    } else {
        ids_.push_back(id);
    }
    report();
}

void Selection::selectFromList(ZephanId id, uint16_t modifiers) { select(id, (modifiers & 1) != 0); }

void Selection::report() const {
    InputCurrentSelection counts;
    for (const auto& id : ids_) {
        switch (ZephanId::Type(id.type)) {
        case ZephanId::Type::SketchGeometry:
        case ZephanId::Type::SketchCurveOnSheetEdge: ++counts.sketchGeometries; break;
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
    auto& bridge = *Engine::shared().bridge;
    bridge.setCurrentSelection(counts);
    bridge.selectElements(ids_);
    if (ids_.empty()) bridge.setGeometryInfo(std::nullopt);
}

}  // namespace zp
