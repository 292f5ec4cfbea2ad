// Tool bodies swept from sketch contours (extrude by a distance, optionally
// symmetric about the sketch plane; revolve about an axis) and combined with
// target bodies by a boolean mode. Contours of several sketches each carry the
// work plane of their own sketch.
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

// For each lateral face of a sweep, in order, the edge it turns about when drafted: its
// edge that no other lateral face shares and that is no base entity (end-cap edge), so
// the edge on the sketch plane. 0 for a face without one.
std::vector<int> taperReferenceEdges(std::vector<int> const& lateralFaces, std::vector<int> const& baseEntities);

// The sheet swept in place by distance along the plane's normal, drafted when |draft| is
// above 1e-11 rad (a positive draft narrows the solid away from the sketch plane), and
// mirrored onto the other side of the plane when symmetric. Empty, the sheet deleted,
// when the kernel refuses.
std::optional<int> makeSweepBody(int sheet, std::shared_ptr<Workplane> const& workplane, double distance,
                                 double draft, bool symmetric);
// The contour's sheet swept by makeSweepBody.
std::optional<int> extrudeContour(Contour const& contour, std::shared_ptr<Workplane> const& workplane,
                                  bool symmetric, double distance, double draft);

// One work plane per contour, same order.
using Workplanes = std::vector<std::shared_ptr<Workplane>>;

// One solid per contour swept by distance along its plane's normal (from -distance to
// +distance when symmetric), drafted by the angle (radians), united; contours that make
// no solid, or that lack a plane, are left out.
std::vector<int> buildBodiesForExtrude(std::vector<Contour> const& contours, Workplanes const& workplanes,
                                       double distance, double draft, bool symmetric);
std::vector<int> buildBodiesForExtrude(std::vector<Contour> const& contours,
                                       std::shared_ptr<Workplane> const& workplane, double distance, double draft,
                                       bool symmetric);
std::vector<int> buildBodiesForRevolve(std::vector<Contour> const& contours, Workplanes const& workplanes,
                                       double3 axisOrigin, double3 axisDirection, double angle);
std::vector<int> buildBodiesForRevolve(std::vector<Contour> const& contours,
                                       std::shared_ptr<Workplane> const& workplane, double3 axisOrigin,
                                       double3 axisDirection, double angle);

// The tools combined with each target they clash with. On an error the partition may be
// part way; the caller goes back to its start mark.
BooleanOperationResult combineWithTargets(std::vector<int> const& toolBodies, BooleanMode mode,
                                          BodyElementList const& targets);

// No result and no error for no contours or a distance below 1e-8 m; an error when no
// contour makes a solid.
BooleanOperationResult extrudeWithBoolean(std::vector<Contour> const& contours, Workplanes const& workplanes,
                                          BooleanMode mode, BodyElementList const& targets, bool symmetric,
                                          double distance, double draft);
BooleanOperationResult extrudeWithBoolean(std::vector<Contour> const& contours,
                                          std::shared_ptr<Workplane> const& workplane, BooleanMode mode,
                                          BodyElementList const& targets, bool symmetric, double distance,
                                          double draft);
// The axis in world coordinates; the angle in radians (at most 2 pi).
BooleanOperationResult revolveWithBoolean(std::vector<Contour> const& contours, Workplanes const& workplanes,
                                          double3 axisOrigin, double3 axisDirection, double angle, BooleanMode mode,
                                          BodyElementList const& targets);
BooleanOperationResult revolveWithBoolean(std::vector<Contour> const& contours,
                                          std::shared_ptr<Workplane> const& workplane, double3 axisOrigin,
                                          double3 axisDirection, double angle, BooleanMode mode,
                                          BodyElementList const& targets);

}  // namespace parasolid
}  // namespace zp
