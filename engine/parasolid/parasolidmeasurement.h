// Measurements of selected edges and faces as info-bar texts: lengths, radii,
// angles and distances between pairs, areas.
#pragma once

#include "engine/base/simd.h"
#include "engine/bridgerecords.h"

#include <optional>

namespace zp {

// Distance between two parallel lines through p1 and p2 along the unit direction.
double distanceBetweenParallelLines(double3 p1, double3 p2, double3 direction);

namespace parasolid {

std::optional<GeometryInfo> measureEdge(int edge);
std::optional<GeometryInfo> measureEdges(int first, int second);
std::optional<GeometryInfo> measureFaces(int first, int second);
std::optional<GeometryInfo> measureFace(int face);
// Square metres.
std::optional<double> faceArea(int face);

}  // namespace parasolid
}  // namespace zp
