// The straight edge of a body: its two end points, already in the edge's sense.
#pragma once

#include "engine/geometry3d/geometry3d.h"

namespace zp {

class Segment3D : public Geometry3D {
public:
    double3 startPoint;
    double3 endPoint;

    Segment3D(double3 startPoint, double3 endPoint) : startPoint(startPoint), endPoint(endPoint) {}

    std::shared_ptr<std::vector<double3>> flatten() const override;
    // A Segment2D between the mapped end points, with no identity and both flags false.
    std::shared_ptr<Geometry2D> transformTo2D(Workplane const& workplane) const override;
};

}  // namespace zp
