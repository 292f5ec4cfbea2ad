// Preparing the inputs of lofts and sweeps: start vertices matched on two profile
// faces (imprinted on profiles that have none) so a loft does not twist, a sweep
// path oriented to start at its end nearer the profile, and the guides drawn meanwhile.
#pragma once

#include "engine/base/simd.h"

#include <memory>
#include <optional>
#include <vector>

namespace zp {

struct AtomicDrawableGeometry;

namespace parasolid {

// {vertex on the first face, vertex on the second}, or empty when no match is found.
// Draws the matched edges as guides into the drawable (may be null).
std::vector<int> matchLoftStartVertices(int firstFace, int secondFace,
                                        std::shared_ptr<AtomicDrawableGeometry> const& drawable);

struct WireOrientation {
    std::vector<int> vertices;  // the first edge's start and end after orientation
    double3 direction;          // from the start vertex towards the end vertex
};
// The wire turned so its first edge starts at the end nearer the point.
std::optional<WireOrientation> orientWireFromPoint(int wire, double3 point);
// The new vertex, 0 on failure (logged).
int imprintPointOnEdge(int edge, double3 point);
bool reverseBodyOrientation(int body);
// A guide line from a to b with a marker at b, drawn into the drawable under its lock.
void addDebugLine(double3 a, double3 b, std::shared_ptr<AtomicDrawableGeometry> const& drawable);

}  // namespace parasolid
}  // namespace zp
