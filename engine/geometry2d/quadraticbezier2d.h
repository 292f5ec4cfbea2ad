// The quadratic Bezier curve, read from documents only: it runs from p0 to p2,
// pulled towards p1.
#pragma once

#include "engine/geometry2d/geometry2d.h"

namespace zp {

class QuadraticBezier2D : public Geometry2D {
public:
    double2 p0, p1, p2;

    QuadraticBezier2D(double2 p0, double2 p1, double2 p2) : p0(p0), p1(p1), p2(p2) {}

    std::shared_ptr<std::vector<double2>> flatten() const override;
    std::optional<std::vector<double>> parametersAt(double2, double) const override { return std::nullopt; }
    bool update(std::shared_ptr<Geometry2D> const& other) override;
    std::optional<double2> pointAt(double t) const override;
    std::shared_ptr<std::vector<KeyPoint>> keyPoints() const override;

protected:
    std::shared_ptr<Geometry2D> copy() const override { return std::make_shared<QuadraticBezier2D>(*this); }
    std::shared_ptr<Geometry2D> reversedGeometry() const override;
    void applyPointMap(PointMap const& map) override;
};

}  // namespace zp
