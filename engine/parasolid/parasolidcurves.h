// Kernel edges, fins and loops as the engine's 3D curves, carrying the identity
// of the sketch curve that made the edge.
#pragma once

#include "engine/base/simd.h"
#include "engine/geometry3d/geometry3d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zp::parasolid {

struct EdgeGeometry {
    int edge = 0;
    int curve = 0;
    int curveClass = 0;
    double3 start, end;
    std::array<double, 2> interval{0, 0};
    bool sense = true;
};

struct LoopTagType {
    int32_t face = 0;
    int32_t loop = 0;
    int32_t type = 0;
};

using Curves3D = std::vector<std::shared_ptr<Geometry3D>>;

// Null for a line shorter than 1e-8, a circle the kernel cannot read, or a free-form curve.
std::shared_ptr<Geometry3D> makeGeometry3D(int kernelTag, int curve, bool sense, int curveClass, double3 start,
                                           double3 end, double3 referenceNormal, std::array<double, 2> interval);
// The edge's geometry with the sense of its first fin; false when a kernel call fails.
bool edgeGeometry(int edge, EdgeGeometry& out);
// The fin's edge geometry with the fin's sense.
bool finEdgeGeometry(int fin, EdgeGeometry& out);
std::shared_ptr<Geometry3D> edgeCurveWithFinSense(int edge, double3 referenceNormal);
std::shared_ptr<Geometry3D> finCurve(int fin, double3 referenceNormal);
// In the curve's own sense.
std::shared_ptr<Geometry3D> edgeCurve(int edge, double3 referenceNormal);
// One curve per fin in fin order; wire fins are marked.
std::shared_ptr<Curves3D> loopCurves(int loop, double3 referenceNormal);
// One curve per distinct edge among the wire fins.
std::shared_ptr<Curves3D> loopDistinctEdgeCurves(int loop, double3 referenceNormal);
// The face's loops but the one left out; null when a loop type cannot be read.
std::shared_ptr<std::vector<LoopTagType>> otherFaceLoops(int face, int leftOutLoop);

}  // namespace zp::parasolid
