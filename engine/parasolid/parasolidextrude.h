// Tool bodies swept from sketch contours (extrude by a distance, optionally
// symmetric about the sketch plane; revolve about an axis) and combined with
// target bodies by a boolean mode.
#pragma once

#include "engine/parasolid/contour.h"
#include "engine/parasolid/parasolidboolean.h"
#include "engine/workplane.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zp {

struct BooleanOperationResult {
    std::vector<std::shared_ptr<ParasolidBodyElement>> modifiedBodies;  // targets that changed, keeping their tags
    std::vector<std::shared_ptr<ParasolidBodyElement>> newBodies;
    std::optional<std::string> error;
};

namespace parasolid {

// One solid per contour swept by distance along the plane's normal (from -distance to
// +distance when symmetric), united; contours that make no solid are left out.
std::vector<int> buildBodiesForExtrude(std::vector<Contour> const& contours,
                                       std::shared_ptr<Workplane> const& workplane, double distance, bool symmetric);
std::vector<int> buildBodiesForRevolve(std::vector<Contour> const& contours,
                                       std::shared_ptr<Workplane> const& workplane, double3 axisOrigin,
                                       double3 axisDirection, double angle);

// The tools combined with each target they clash with. On an error the partition may be
// part way; the caller goes back to its start mark.
BooleanOperationResult combineWithTargets(std::vector<int> const& toolBodies, BooleanMode mode,
                                          BodyElementList const& targets);

// No result and no error for no contours or a distance below 1e-8 m.
BooleanOperationResult extrudeWithBoolean(std::vector<Contour> const& contours,
                                          std::shared_ptr<Workplane> const& workplane, BooleanMode mode,
                                          BodyElementList const& targets, bool symmetric, double distance);
// The axis in world coordinates; the angle in radians (at most 2 pi).
BooleanOperationResult revolveWithBoolean(std::vector<Contour> const& contours,
                                          std::shared_ptr<Workplane> const& workplane, double3 axisOrigin,
                                          double3 axisDirection, double angle, BooleanMode mode,
                                          BodyElementList const& targets);

}  // namespace parasolid
}  // namespace zp
