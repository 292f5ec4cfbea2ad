// The open circular edge of a body: counter-clockwise about its normal (right-hand
// rule) from its start to its end point. Its radius is taken as the distance from
// the centre to the start point; the stored radius is what the kernel reported.
#pragma once

#include "engine/geometry3d/geometry3d.h"

namespace zp {

class Arc3D : public Geometry3D {
public:
    double3 center;
    double3 normal;  // unit vector
    double radius = 0;
    double3 startPoint;
    double3 endPoint;

    Arc3D(double3 center, double3 normal, double radius, double3 startPoint, double3 endPoint)
        : center(center), normal(normal), radius(radius), startPoint(startPoint), endPoint(endPoint) {}

    // The 2D arc's polyline in the arc's own plane, from the start to the end point,
    // in world coordinates; empty when the centre, normal and start give no plane.
    std::shared_ptr<std::vector<double3>> flatten() const override;
    // An Arc2D counter-clockwise in the work plane's frame from the mapped start to the
    // mapped end; the normal is not consulted, so a plane facing the other way gets the
    // complementary arc. isReversed carries over.
    std::shared_ptr<Geometry2D> transformTo2D(Workplane const& workplane) const override;
};

}  // namespace zp
