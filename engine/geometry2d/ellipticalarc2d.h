// A part of an ellipse, counter-clockwise from its start point to its end point.
// Made only from documents, clones and reversal; flattened through its NURBS equivalent.
#pragma once

#include "engine/geometry2d/ellipse2d.h"

namespace zp {

class EllipticalArc2D : public Geometry2D {
public:
    double2 center;
    double semiMajorAxis = 0;
    double semiMinorAxis = 0;
    double rotationAngle = 0;
    double2 startPoint;
    double2 endPoint;

    EllipticalArc2D(double2 center, double semiMajorAxis, double semiMinorAxis, double rotationAngle, double2 startPoint,
                    double2 endPoint)
        : center(center), semiMajorAxis(semiMajorAxis), semiMinorAxis(semiMinorAxis), rotationAngle(rotationAngle),
          startPoint(startPoint), endPoint(endPoint) {}

    std::shared_ptr<std::vector<double2>> flatten() const override;
    std::optional<std::vector<double>> parametersAt(double2, double) const override { return std::nullopt; }
    bool update(std::shared_ptr<Geometry2D> const& other) override;
    std::optional<double2> pointAt(double t) const override;
    std::shared_ptr<std::vector<KeyPoint>> keyPoints() const override;

    // The whole ellipse the arc lies on.
    Ellipse2D ellipse() const { return Ellipse2D(center, semiMajorAxis, semiMinorAxis, rotationAngle); }

protected:
    std::shared_ptr<Geometry2D> copy() const override { return std::make_shared<EllipticalArc2D>(*this); }
    std::shared_ptr<Geometry2D> reversedGeometry() const override;
    void applyPointMap(PointMap const& map) override;
};

}  // namespace zp
