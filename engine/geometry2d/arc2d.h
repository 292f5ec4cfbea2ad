// The circular arc of a sketch: counter-clockwise around its centre from its start
// to its end point, clockwise when isReversed (flattening and key points follow the
// flag; evaluation, length and parameters always measure the counter-clockwise arc).
#pragma once

#include "engine/geometry2d/geometry2d.h"

namespace zp {

class Arc2D : public Geometry2D {
public:
    double2 center;
    double radius = 0;  // stored, not derived: transforms keep it
    double2 startPoint;
    double2 endPoint;

    Arc2D(double2 center, double radius, double2 startPoint, double2 endPoint)
        : center(center), radius(radius), startPoint(startPoint), endPoint(endPoint) {}

    std::shared_ptr<std::vector<double2>> flatten() const override;
    std::optional<std::vector<double>> parametersAt(double2 point, double tolerance) const override;
    bool update(std::shared_ptr<Geometry2D> const& other) override;
    std::optional<double2> pointAt(double t) const override;
    std::shared_ptr<std::vector<KeyPoint>> keyPoints() const override;
    double calcCurveLength() const override;

    // Counter-clockwise sweep from start to end, in [0, 2π); 0 when the ends coincide.
    double arcAngle() const;
    // The arc's point at the polar angle of p, when that angle lies on the arc.
    std::optional<double2> projectPointOnArc(double2 p) const;

    // The arc from a to b through c, always counter-clockwise; nothing for collinear points.
    static std::optional<Arc2D> arcTrough3Points(double2 a, double2 b, double2 c);
    // Whether c lies on the counter-clockwise arc from a to b around centre.
    static bool pointInArcExtents(double2 a, double2 b, double2 centre, double2 c);
    // The quarter circle with chord a-b on the side of the plane's origin.
    static Arc2D arcTrough2Points(double2 a, double2 b);
    // Both arcs (a to b and b to a) around each of the two centres at distance r.
    static std::vector<Arc2D> arcs2PointsAndRadius(double2 a, double2 b, double r);
    static std::vector<Arc2D> arcs2PointsAndAngle(double2 a, double2 b, double angle);
    // Arcs from a whose chord runs along the unit direction u.
    static std::vector<Arc2D> arcsStartPointRadiusAngle(double2 a, double r, double angle, double2 u);

protected:
    std::shared_ptr<Geometry2D> copy() const override { return std::make_shared<Arc2D>(*this); }
    std::shared_ptr<Geometry2D> reversedGeometry() const override;
    void applyPointMap(PointMap const& map) override;
};

}  // namespace zp
