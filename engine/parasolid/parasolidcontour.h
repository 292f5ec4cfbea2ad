// Finds the closed regions of a sketch's curves with the kernel: the curves are
// imprinted on a large temporary sheet on the sketch's plane, every face they
// enclose becomes one region, and the kernel goes back to where it was.
#pragma once

#include "engine/parasolid/contour.h"
#include "engine/workplane.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zp {

namespace parasolid {
struct LoopTagType;
}

class ParasolidContour {
public:
    ParasolidContour(std::shared_ptr<Workplane> workplane, uint32_t elementId);

    // The closed regions of the curves (and chains enclosing nothing); false with an
    // empty list when the kernel found none. The partition ends where it began.
    bool computeContours(std::vector<std::shared_ptr<Geometry2D>> const& curves);
    // The regions of one face of a body; the kernel is not changed.
    bool computeContoursFromBody(int faceTag);
    // The 20 by 20 metre sheet on the work plane, its face and its boundary loop.
    bool createSheetBody();

    std::shared_ptr<std::vector<Contour>> contours;
    std::shared_ptr<Workplane> workplane;
    uint32_t elementId = 0;
    int sheetBody = 0;
    int outerLoop = 0;
    int baseFace = 0;
    int nextTopologyId = 1;

private:
    bool imprintCurves(std::vector<std::shared_ptr<Geometry2D>> const& curves);
    std::vector<parasolid::LoopTagType> sheetLoops() const;
    void buildContours(std::vector<parasolid::LoopTagType> const& loops);
    Contour newContour();
};

}  // namespace zp
