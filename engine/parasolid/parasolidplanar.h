// Two kernel services for sketching: a closed contour's outer boundary offset
// within its plane, and the edges of faces and edges of bodies projected onto a
// workplane, both as engine 3D curves in world space.
#pragma once

#include "engine/parasolid/contour.h"
#include "engine/workplane.h"
#include "engine/zephanid.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zp {

class Geometry3D;

namespace parasolid {

struct OffsetResult {
    std::vector<std::shared_ptr<Geometry3D>> curves;
    // Set when the kernel refused the offset; no curves and no error: nothing to offset.
    std::optional<std::string> error;
};

// Corner modes: 1 round, 2 sharp, 3 chamfered (as sharp). A positive distance grows the
// region. The wire and offset bodies stay in the partition: callers work inside a mark.
OffsetResult offsetPlanarWire(Contour const& contour, int cornerMode, std::shared_ptr<Workplane> const& workplane,
                              double distance);

// The curves of every loop of the faces, then of the edges (topology ids are kernel
// tags), projected along the workplane's normal onto it; empty when the kernel refuses.
std::vector<std::shared_ptr<Geometry3D>> projectFacesAndEdgesToPlane(std::vector<ZephanId> const& faces,
                                                                     std::vector<ZephanId> const& edges,
                                                                     Workplane const& workplane);

}  // namespace parasolid
}  // namespace zp
