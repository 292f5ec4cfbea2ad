// Sheet bodies the tools cut and sweep with: a face bounded by a sketch contour, a
// square on a work plane, a sheet swept from one sketch curve, and sheets copied
// from faces of bodies.
#pragma once

#include "engine/base/simd.h"
#include "engine/parasolid/contour.h"
#include "engine/workplane.h"
#include "engine/zephanid.h"

#include <memory>
#include <optional>
#include <vector>

namespace zp {

class Geometry2D;
class ParasolidBodyElement;

namespace parasolid {

// One face bounded by the contour's outer curves and its holes; empty when a curve
// does not convert or the kernel makes no face (nothing is left behind).
std::optional<int> makeSheetBodyFromContour(Contour const& contour, std::shared_ptr<Workplane> const& workplane);

struct ProfileSheet {
    int sheet = 0;
    int face = 0;  // the sheet's first face with an outer loop; 0 when it has none
};

// The contour's sheet and the face a loft or sweep starts from; empty when no sheet is made.
std::optional<ProfileSheet> makeProfileSheet(Contour const& contour, std::shared_ptr<Workplane> const& workplane);

// A square sheet on the plane from -(halfSize + extension) to +(halfSize + extension)
// along its axes; empty for |halfSize| below 1e-8 m.
std::optional<int> createPlanarSheetBody(std::shared_ptr<Workplane> const& workplane, double halfSize,
                                         double extension);

// The curve's first kernel piece swept by direction x distance into a sheet; empty
// when the curve does not convert or the sweep is refused. The sheet is not shown.
std::optional<int> createSheetBodyFromElement(std::shared_ptr<Geometry2D> const& curve,
                                              std::shared_ptr<Workplane> const& workplane, double3 direction,
                                              double distance);

// New visible sheet elements, one per face named by the ids' topology ids, in id
// order: a copy of the face with its holes filled and, when extend is set and the
// distance is above 0, grown across its boundary by the distance. Faces of bodies
// made from meshes are left out. The walk stops at the first face that fails; the
// sheets made before it are kept. Never null.
std::shared_ptr<std::vector<std::shared_ptr<ParasolidBodyElement>>> createSheetBodies(std::vector<ZephanId> const& ids,
                                                                                      bool extend, double distance);

}  // namespace parasolid
}  // namespace zp
