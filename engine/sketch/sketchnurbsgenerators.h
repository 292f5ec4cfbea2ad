// The free-form shape generators: a NURBS curve through the placed points, and
// one with the placed points as control points. A drag from an end of an existing
// NURBS curve continues it.
#pragma once

#include "engine/sketch/sketchelementgenerator.h"

namespace zp {

class Nurbs2D;

// What the two share: completion, preview polyline and continuing a curve.
class SketchFreeFormGenerator : public SketchElementGenerator {
public:
    std::shared_ptr<Polyline2D> previewPolyline(SketchInputPoints const& points) const override;
    bool hasEnoughPoints(SketchInputPoints const& points) const override;
    std::shared_ptr<Geometry2D> makeGeometry(SketchInputPoints const& points) const override;
    std::vector<double2> pointsForDrag(std::shared_ptr<Geometry2D> const& curveUnderPress, double2 press,
                                       double2 release) const override;
    bool touchesCurveEnd(std::shared_ptr<Geometry2D> const& curve, double2 point) const override;

    // The points of an existing curve that a continuation starts from; empty for other curves.
    static std::vector<double2> endList(std::shared_ptr<Geometry2D> const& curve);

protected:
    virtual std::shared_ptr<Nurbs2D> curveOf(std::vector<double2> const& points) const = 0;
};

class SketchNurbsGenerator : public SketchFreeFormGenerator {
public:
    std::shared_ptr<DrawableGeometry> drawPreview(SketchInputPoints const& points,
                                                  double4x4 const& toWorld) const override;

protected:
    std::shared_ptr<Nurbs2D> curveOf(std::vector<double2> const& points) const override;
};

class SketchNurbsCtrlPntsGenerator : public SketchFreeFormGenerator {
public:
    std::shared_ptr<DrawableGeometry> drawPreview(SketchInputPoints const& points,
                                                  double4x4 const& toWorld) const override;

protected:
    std::shared_ptr<Nurbs2D> curveOf(std::vector<double2> const& points) const override;
};

}  // namespace zp
