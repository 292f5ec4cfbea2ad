// The infinite line: a construction aid of the geometry code (bisectors,
// intersections); never part of a sketch and never flattened.
#pragma once

#include "engine/geometry2d/geometry2d.h"

namespace zp {

class Line2D : public Geometry2D {
public:
    double2 point;
    double2 direction;  // not required to be of unit length

    Line2D(double2 point, double2 direction) : point(point), direction(direction) {}

    std::shared_ptr<std::vector<double2>> flatten() const override { return nullptr; }
    std::optional<std::vector<double>> parametersAt(double2, double) const override { return std::nullopt; }
    // Defined for every t: the line has no ends.
    std::optional<double2> pointAt(double t) const override;
    std::shared_ptr<std::vector<KeyPoint>> keyPoints() const override;

protected:
    std::shared_ptr<Geometry2D> copy() const override { return std::make_shared<Line2D>(*this); }
    std::shared_ptr<Geometry2D> reversedGeometry() const override;
    void applyPointMap(PointMap const& map) override;
};

}  // namespace zp
