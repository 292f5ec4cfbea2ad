// The ellipse of the ellipse tool: centre, semi-axes and the angle of the major
// axis; counter-clockwise by increasing eccentric angle. Flattened and handed to
// the kernel through its NURBS equivalent.
#pragma once

#include "engine/geometry2d/geometry2d.h"

namespace zp {

class Ellipse2D : public Geometry2D {
public:
    double2 center;
    double semiMajorAxis = 0;
    double semiMinorAxis = 0;
    double rotationAngle = 0;  // radians from the workplane's x axis to the major axis

    Ellipse2D(double2 center, double semiMajorAxis, double semiMinorAxis, double rotationAngle)
        : center(center), semiMajorAxis(semiMajorAxis), semiMinorAxis(semiMinorAxis), rotationAngle(rotationAngle) {}

    // The NURBS equivalent's polyline, reversed when isReversed; null when the conversion fails.
    std::shared_ptr<std::vector<double2>> flatten() const override;
    std::optional<std::vector<double>> parametersAt(double2, double) const override { return std::nullopt; }
    bool update(std::shared_ptr<Geometry2D> const& other) override;
    // The point at the eccentric angle 2πt; nothing outside [0, 1].
    std::optional<double2> pointAt(double t) const override;
    std::shared_ptr<std::vector<KeyPoint>> keyPoints() const override;

    // The point at eccentric angle theta.
    double2 pointOnEllipse(double theta) const;
    // Eccentric angle of p, in [0, 2π).
    double eccentricAngle(double2 p) const;
    // The point at the eccentric angle equal to the polar angle of p around the centre.
    double2 projectPointOnEllipse(double2 p) const;

    // Centre c, an end a of the first axis, and q fixing the second radius; nothing when degenerate.
    static std::optional<Ellipse2D> ellipseFrom3Points(double2 c, double2 a, double2 q);

protected:
    std::shared_ptr<Geometry2D> copy() const override { return std::make_shared<Ellipse2D>(*this); }
    std::shared_ptr<Geometry2D> reversedGeometry() const override { return copy(); }
    void applyPointMap(PointMap const& map) override;
};

// The major axis angle after a point map: the polar angle of F(c + u) − F(c).
double mappedRotationAngle(PointMap const& map, double2 center, double rotationAngle);

}  // namespace zp
