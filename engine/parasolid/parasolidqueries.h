// Small questions about kernel faces, edges, loops and bodies: workplanes on
// planar faces and on the axes of cylinders and cones, surface tests, ownership,
// points and normals, and lists in the kernel's order.
#pragma once

#include "engine/base/simd.h"
#include "engine/workplane.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zp::parasolid {

// Null when the face is not planar; the origin is the centre of a circular outer
// loop, the start of a straight one, else a point inside the face.
std::shared_ptr<Workplane> getPlanarFaceWorkplane(uint32_t face);
// On the surface's stored axis (the face's orientation is not applied).
std::shared_ptr<Workplane> getAxialFaceWorkplane(int face);
bool isPlanarFace(int face);
bool isAxialFace(int face);
// A point inside the face and the normal pointing out of its body.
std::optional<std::pair<double3, double3>> faceInteriorPointAndNormal(int face);
int faceBody(int face);
bool isFaceOfBody(int face, int body);
bool isEdgeOfBody(int edge, int body);
std::vector<double3> edgeEndPoints(int edge);
// The vertex's position; empty (logged) for a tag that is no vertex.
std::optional<double3> vertexPoint(int vertex);
std::optional<double3> circularEdgeCentre(int edge);
bool isValidEntity(int tag);
int firstFaceWithOuterLoop(std::vector<int> const& faces);

std::vector<int> faceLoops(int face);
std::vector<int> loopEdges(int loop);
std::vector<int> bodyEdges(int body);
std::vector<int> bodyFaces(int body);
std::vector<int> faceEdges(int face);
std::vector<int> edgeFaces(int edge);
std::vector<int> faceVertices(int face);
std::vector<int> edgeVertices(int edge);
int loopType(int loop);
// True when the body passes the kernel's check with no fault; a check that cannot run
// is logged and counts as a failure too.
bool checkBody(int body);

}  // namespace zp::parasolid
