// The curved shape generators: arcs (three points, or typed radius and sweep),
// circles (centre and a point, or a typed diameter) and ellipses (centre and the
// ends of both axes, each axis open to typing).
#pragma once

#include "engine/sketch/sketchelementgenerator.h"

#include <optional>

namespace zp {

class Arc2D;
class Circle2D;
class Ellipse2D;

class SketchArcGenerator : public SketchElementGenerator {
public:
    SketchArcGenerator(int64_t first = 37, int64_t second = 36) : SketchElementGenerator(first, second) {}

    std::shared_ptr<Polyline2D> previewPolyline(SketchInputPoints const& points) const override;
    bool hasEnoughPoints(SketchInputPoints const& points) const override;
    std::shared_ptr<Geometry2D> makeGeometry(SketchInputPoints const& points) const override;
    std::shared_ptr<DrawableGeometry> drawPreview(SketchInputPoints const& points,
                                                  double4x4 const& toWorld) const override;
    std::optional<SketchValueField> valueField(SketchInputPoints const& points, int64_t fieldId) const override;
    std::optional<double> setValue(SketchInputPoints const& points, int64_t fieldId, double value) const override;
    // Press, release and the middle of a 45 degree arc between them.
    std::vector<double2> pointsForDrag(std::shared_ptr<Geometry2D> const& curveUnderPress, double2 press,
                                       double2 release) const override;

    static std::optional<Arc2D> arc(SketchInputPoints const& points);

protected:
    // A typed radius and sweep leave the pointer only the choice of side.
    std::optional<double2> typedPoint(SketchInputPoints const& points) const override;
};

class SketchCircleGenerator : public SketchElementGenerator {
public:
    explicit SketchCircleGenerator(int64_t first = 33) : SketchElementGenerator(first, 0) {}

    std::shared_ptr<Polyline2D> previewPolyline(SketchInputPoints const& points) const override;
    bool hasEnoughPoints(SketchInputPoints const& points) const override;
    std::shared_ptr<Geometry2D> makeGeometry(SketchInputPoints const& points) const override;
    std::shared_ptr<DrawableGeometry> drawPreview(SketchInputPoints const& points,
                                                  double4x4 const& toWorld) const override;
    std::optional<SketchValueField> valueField(SketchInputPoints const& points, int64_t fieldId) const override;
    std::optional<double> setValue(SketchInputPoints const& points, int64_t fieldId, double value) const override;

    static std::optional<Circle2D> circle(SketchInputPoints const& points);

protected:
    std::optional<double2> typedPoint(SketchInputPoints const& points) const override;
};

class SketchEllipseGenerator : public SketchElementGenerator {
public:
    SketchEllipseGenerator(int64_t first = 34, int64_t second = 35) : SketchElementGenerator(first, second) {}

    std::shared_ptr<Polyline2D> previewPolyline(SketchInputPoints const& points) const override;
    bool hasEnoughPoints(SketchInputPoints const& points) const override;
    std::shared_ptr<Geometry2D> makeGeometry(SketchInputPoints const& points) const override;
    std::shared_ptr<DrawableGeometry> drawPreview(SketchInputPoints const& points,
                                                  double4x4 const& toWorld) const override;
    std::optional<SketchValueField> valueField(SketchInputPoints const& points, int64_t fieldId) const override;
    std::optional<double> setValue(SketchInputPoints const& points, int64_t fieldId, double value) const override;
    // Press, release and a point making the second axis half the first.
    std::vector<double2> pointsForDrag(std::shared_ptr<Geometry2D> const& curveUnderPress, double2 press,
                                       double2 release) const override;

    // The end of the first (34) or second (35) axis, from the centre p0.
    static std::optional<double2> axisEnd(SketchInputPoints const& points, int64_t fieldId);
    static std::optional<Ellipse2D> ellipse(SketchInputPoints const& points);
    // The first axis, typed while its end was placed, still holds while the second is.
    bool fieldTyped(SketchInputPoints const& points, int64_t fieldId) const override;

protected:
    // The end of the axis whose length was typed.
    std::optional<double2> typedPoint(SketchInputPoints const& points) const override;
};

}  // namespace zp
