// The sketch element: a work plane and the 2D curves drawn on it. Only what the
// document needs is here; the sketch's drawing and regions come with sketching.
#pragma once

#include "engine/element.h"
#include "engine/workplane.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zp {

class Geometry2D;
class Contour;

class SketchElement : public Element {
public:
    SketchElement() { zephanId.type = uint8_t(ZephanId::Type::Sketch); }

    std::string baseElementName() const override;

    // Adds a curve at the end; a curve with topology id 0 is left out.
    void append(std::shared_ptr<Geometry2D> const& curve);
    void clearContours() { contours.clear(); }
    // The curve with this id, or null.
    std::shared_ptr<Geometry2D> geometryWithId(ZephanId id) const;
    // One past the highest curve topology id (unsigned), 1 without curves.
    void updateNextTopologyId();

    std::shared_ptr<Workplane> workplane;
    std::vector<std::shared_ptr<Geometry2D>> geometries;
    std::vector<std::shared_ptr<Contour>> contours;
    uint32_t nextTopologyId = 1;
    // Set while the sketch tool edits the sketch; such a sketch is never hidden.
    bool isEditing = false;
};

// A new sketch on a copy of the work plane, not yet in any document.
std::shared_ptr<SketchElement> makeSketchElement(std::shared_ptr<Workplane> const& workplane);

}  // namespace zp
