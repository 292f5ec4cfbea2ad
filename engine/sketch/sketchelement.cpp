#include "engine/sketch/sketchelement.h"

namespace zp {

std::shared_ptr<Geometry2D> SketchElement::geometryWithId(ZephanId) const { return nullptr; }

std::shared_ptr<SketchElement> makeSketchElement(std::shared_ptr<Workplane> const& workplane) {
    auto sketch = std::make_shared<SketchElement>();
    if (workplane) sketch->workplane = std::make_shared<Workplane>(*workplane);
    return sketch;
}

}  // namespace zp
