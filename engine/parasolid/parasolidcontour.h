// Finds the closed regions of a sketch's curves. Stand-in until the kernel can
// imprint curves on a sheet and hand back its loops: it finds no region, so a
// sketch draws its curves without fills.
#pragma once

#include "engine/parasolid/contour.h"
#include "engine/workplane.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zp {

class ParasolidContour {
public:
    ParasolidContour(std::shared_ptr<Workplane> workplane, uint32_t elementId)
        : workplane(std::move(workplane)), elementId(elementId) {}

    // The closed regions of the curves; false when none could be built.
    bool computeContours(std::vector<std::shared_ptr<Geometry2D>> const& /*curves*/) {
        contours = std::make_shared<std::vector<Contour>>();
        return false;
    }
    // The regions of one face of a body; false when the face gives none.
    bool computeContoursFromBody(int /*faceTag*/) {
        contours = std::make_shared<std::vector<Contour>>();
        return false;
    }

    std::shared_ptr<std::vector<Contour>> contours;
    std::shared_ptr<Workplane> workplane;
    uint32_t elementId = 0;
    int sheetBody = 0;
    int outerLoop = 0;
    int baseFace = 0;
    int nextTopologyId = 1;
};

}  // namespace zp
