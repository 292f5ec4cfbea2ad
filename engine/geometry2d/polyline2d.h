// An open or closed chain of points (a closed one repeats its first point at the
// end); the rectangle tool makes closed ones. Each polyline owns its points alone.
#pragma once

#include "engine/geometry2d/geometry2d.h"
#include "engine/geometry2d/segment2d.h"

namespace zp {

class Polyline2D : public Geometry2D {
public:
    std::shared_ptr<std::vector<double2>> points;

    // Copies the points; a null list gives an empty polyline.
    explicit Polyline2D(std::shared_ptr<std::vector<double2>> const& points);
    explicit Polyline2D(std::vector<double2> points);
    Polyline2D(Polyline2D const& other);
    Polyline2D& operator=(Polyline2D const& other);

    std::shared_ptr<std::vector<double2>> flatten() const override;
    std::optional<std::vector<double>> parametersAt(double2, double) const override { return std::nullopt; }
    // t is the arc-length parameter over the whole chain.
    std::optional<double2> pointAt(double t) const override;
    std::shared_ptr<std::vector<KeyPoint>> keyPoints() const override;

    // One segment per pair of consecutive points; the polyline's construction flag carries over.
    std::vector<Segment2D> getSegments() const;
    // The closed axis-parallel rectangle a, (a.x, b.y), b, (b.x, a.y), a; nothing for coincident corners.
    static std::optional<Polyline2D> polylineFromRectangle(double2 a, double2 b);

protected:
    std::shared_ptr<Geometry2D> copy() const override { return std::make_shared<Polyline2D>(*this); }
    std::shared_ptr<Geometry2D> reversedGeometry() const override;
    void applyPointMap(PointMap const& map) override;
};

}  // namespace zp
