// The sketch element: a work plane and the 2D curves drawn on it. Only what the
// document needs is here; the sketch's drawing and regions come with sketching.
#pragma once

#include "engine/element.h"
#include "engine/workplane.h"

#include <memory>
#include <vector>

namespace zp {

class Geometry2D;
class Contour;

class SketchElement : public Element {
public:
    SketchElement() { zephanId.type = uint8_t(ZephanId::Type::Sketch); }

    std::string baseElementName() const override { return "Sketch"; }

    void clearContours() { contours.clear(); }
    // The curve with this id, or null (always null until the curve classes land).
    std::shared_ptr<Geometry2D> geometryWithId(ZephanId id) const;

    std::shared_ptr<Workplane> workplane;
    std::vector<std::shared_ptr<Geometry2D>> geometries;
    std::vector<std::shared_ptr<Contour>> contours;
    int32_t nextTopologyId = 1;
    // Set while the sketch tool edits the sketch; such a sketch is never hidden.
    bool isEditing = false;
};

// A new sketch on a copy of the work plane, not yet in any document.
std::shared_ptr<SketchElement> makeSketchElement(std::shared_ptr<Workplane> const& workplane);

}  // namespace zp
