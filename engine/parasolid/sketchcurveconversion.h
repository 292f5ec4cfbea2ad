// Sketch curves on a workplane as kernel curves with parameter intervals, and wire
// bodies made from them, from a list of curves or from a whole contour.
#pragma once

#include "engine/base/simd.h"
#include "engine/parasolid/contour.h"
#include "engine/workplane.h"
#include "kernel/pk.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zp {

class Geometry2D;
class Nurbs2D;

struct PsCurveInterval {
    int32_t curve = 0;
    PK_INTERVAL_s interval{{0, 0}};
};

namespace parasolid {

struct WireBody {
    std::vector<int> edges;
    int body = 0;
};

std::shared_ptr<PsCurveInterval> lineCurveInterval(double3 start, double3 end);
std::shared_ptr<PsCurveInterval> circleCurveInterval(double3 centre, double3 axis, double3 reference, double radius);
std::shared_ptr<PsCurveInterval> arcCurveInterval(double3 centre, double3 start, double3 end, double3 axis,
                                                  double3 reference, double radius);
std::vector<PsCurveInterval> nurbs2DtoParasolid(bool reversed, std::shared_ptr<Nurbs2D> const& nurbs,
                                                double4x4 const& toWorld);
// The pieces of a self-crossing curve (the curve itself not among them); empty when none.
std::vector<PsCurveInterval> fixSelfIntersections(int curve);
// Empty when the curve kind is not handled or the kernel refuses.
std::vector<PsCurveInterval> geometry2DToParasolid(std::shared_ptr<Geometry2D> const& curve,
                                                   std::shared_ptr<Workplane> const& workplane);
int makeWireBody(int curve, PK_INTERVAL_s interval);
WireBody makeWireBodyFromCurves(std::vector<int> const& curves, std::vector<PK_INTERVAL_s> const& intervals);
// Empty when any curve does not convert.
WireBody makeWireBodyFromContour(Contour const& contour, std::shared_ptr<Workplane> const& workplane, bool outerOnly);

// A face from the wire's edges picked by index (indices past the list are skipped);
// null when the kernel refuses.
std::shared_ptr<int> makeFacesFromWire(std::vector<int> const& edges, std::vector<int> const& indices);

}  // namespace parasolid
}  // namespace zp
