#include "engine/sketch/sketchelement.h"

#include "engine/geometry2d/geometry2d.h"
#include "engine/localization.h"

#include <algorithm>

namespace zp {

std::string SketchElement::baseElementName() const { return Localization::localized("Sketch"); }

void SketchElement::append(std::shared_ptr<Geometry2D> const& curve) {
    // Topology id 0 names no curve: such a curve cannot be picked, trimmed or found.
    if (!curve || curve->zephanId.topologyId == 0) return;
    geometries.push_back(curve);
}

std::shared_ptr<Geometry2D> SketchElement::geometryWithId(ZephanId id) const {
    for (auto const& curve : geometries)
        if (curve->zephanId == id) return curve;
    return nullptr;
}

void SketchElement::updateNextTopologyId() {
    uint32_t highest = 0;
    for (auto const& curve : geometries) highest = std::max(highest, curve->zephanId.topologyId);
    nextTopologyId = highest + 1;
}

std::shared_ptr<SketchElement> makeSketchElement(std::shared_ptr<Workplane> const& workplane) {
    auto sketch = std::make_shared<SketchElement>();
    if (workplane) sketch->workplane = std::make_shared<Workplane>(*workplane);
    return sketch;
}

}  // namespace zp
