// The straight piece between two points, the curve that the line tool draws
// and that trimming cuts into shorter segments.
#pragma once

#include "engine/geometry2d/geometry2d.h"

namespace zp {

class Segment2D : public Geometry2D {
public:
    double2 startPoint;
    double2 endPoint;

    Segment2D(double2 startPoint, double2 endPoint) : startPoint(startPoint), endPoint(endPoint) {}

    std::shared_ptr<std::vector<double2>> flatten() const override;
    // The parameter of the nearest point when p lies within tolerance of the segment.
    std::optional<std::vector<double>> parametersAt(double2 point, double tolerance) const override;
    bool update(std::shared_ptr<Geometry2D> const& other) override;
    std::optional<double2> pointAt(double t) const override;
    std::shared_ptr<std::vector<KeyPoint>> keyPoints() const override;

    // The nearest point of the segment to p; a segment shorter than 1e-8 answers its midpoint.
    double2 projectPointOnSegment(double2 p) const;

protected:
    std::shared_ptr<Geometry2D> copy() const override { return std::make_shared<Segment2D>(*this); }
    std::shared_ptr<Geometry2D> reversedGeometry() const override;
    void applyPointMap(PointMap const& map) override;
};

}  // namespace zp
