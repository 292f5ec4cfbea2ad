// The full circle of a sketch. It runs counter-clockwise from the point at polar
// angle 0; isReversed reverses its flattening and its intersection parameters.
#pragma once

#include "engine/geometry2d/geometry2d.h"

namespace zp {

class Circle2D : public Geometry2D {
public:
    double2 center;
    double radius = 0;

    Circle2D(double2 center, double radius) : center(center), radius(radius) {}

    std::shared_ptr<std::vector<double2>> flatten() const override;
    // The polar angle (radians, [0, 2π)) of p when p lies within tolerance of the circle.
    std::optional<std::vector<double>> parametersAt(double2 point, double tolerance) const override;
    bool update(std::shared_ptr<Geometry2D> const& other) override;
    // t in [0, 1] is the fraction of a turn from the positive x direction.
    std::optional<double2> pointAt(double t) const override;
    // Takes a polar angle as parametersAt gives it, not a 0..1 parameter: the outward normal there.
    std::optional<double2> normalAt(double angle) const override;
    std::shared_ptr<std::vector<KeyPoint>> keyPoints() const override;
    double calcCurveLength() const override;

    // The circle's point at the polar angle of p; the centre itself maps to angle 0.
    double2 projectPointOnCircle(double2 p) const;

protected:
    std::shared_ptr<Geometry2D> copy() const override { return std::make_shared<Circle2D>(*this); }
    std::shared_ptr<Geometry2D> reversedGeometry() const override { return copy(); }
    void applyPointMap(PointMap const& map) override;
};

double2 pointOnCircle(double2 center, double radius, double angle);
double2 pointOnCircle(Circle2D const& circle, double angle);

}  // namespace zp
