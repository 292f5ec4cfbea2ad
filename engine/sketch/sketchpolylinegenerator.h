// The line tool's generator: a chain of straight segments, one point per vertex,
// with a typed length and angle for the segment being drawn.
#pragma once

#include "engine/sketch/sketchelementgenerator.h"

namespace zp {

class SketchPolylineGenerator : public SketchElementGenerator {
public:
    SketchPolylineGenerator(int64_t first = 29, int64_t second = 30) : SketchElementGenerator(first, second) {}

    std::shared_ptr<Polyline2D> previewPolyline(SketchInputPoints const& points) const override;
    bool hasEnoughPoints(SketchInputPoints const& points) const override;
    std::shared_ptr<Geometry2D> makeGeometry(SketchInputPoints const& points) const override;
    std::shared_ptr<DrawableGeometry> drawPreview(SketchInputPoints const& points,
                                                  double4x4 const& toWorld) const override;
    std::optional<SketchValueField> valueField(SketchInputPoints const& points, int64_t fieldId) const override;
    std::optional<double> setValue(SketchInputPoints const& points, int64_t fieldId, double value) const override;

    // The points after every typed length and angle, applied where each was typed.
    static std::vector<double2> adjustedPoints(SketchInputPoints const& points);

protected:
    // The next vertex where its typed length (and angle) put it.
    std::optional<double2> typedPoint(SketchInputPoints const& points) const override;
};

}  // namespace zp
