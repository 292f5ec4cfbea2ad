// What the selection queries hand the tools: contours with their work planes,
// an axis, a plane, faces and edges, each a snapshot of the selection.
#pragma once

#include "engine/base/simd.h"
#include "engine/parasolid/contour.h"
#include "engine/workplane.h"
#include "engine/zephanid.h"

#include <memory>
#include <vector>

namespace zp {

class Geometry2D;

// Contours may come from several sketches: each keeps its own sketch's plane.
struct ContourAndWorkplane {
    std::vector<Contour> contours;
    std::vector<std::shared_ptr<Workplane>> workplanes;  // one per contour
    std::vector<ZephanId> sketchIds;                     // every sketch a contour came from, first use first
};

struct ContourAndWorkplanes {
    std::vector<Contour> contours;
    std::vector<std::shared_ptr<Workplane>> workplanes;  // one per contour
    ZephanId sketchId;
};

struct ContourElementsAndWorkplane {
    std::vector<Contour> contours;
    std::vector<std::shared_ptr<Workplane>> workplanes;  // one per contour
    std::vector<std::shared_ptr<Geometry2D>> elements;
    std::shared_ptr<Workplane> elementsWorkplane;
    ZephanId sketchId;
};

// Contours may come from several sketches, each on its own sketch's plane.
struct ContourAxisAndWorkplane {
    std::vector<Contour> contours;
    std::vector<std::shared_ptr<Workplane>> workplanes;  // one per contour
    std::vector<ZephanId> sketchIds;                     // every sketch a contour came from, first use first
    double3 axisOrigin;
    double3 axisDirection;
};

struct FacesAndEdges {
    std::vector<ZephanId> faces;
    std::vector<ZephanId> edges;
};

struct FacesEdgesPlane {
    std::vector<ZephanId> faces;
    std::vector<ZephanId> edges;
    ZephanId planeId;
    std::shared_ptr<Workplane> workplane;  // null when no plane is selected
};

}  // namespace zp
