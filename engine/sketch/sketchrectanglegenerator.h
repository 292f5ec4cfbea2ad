// The rectangle tool's generator: an axis-parallel rectangle from two opposite
// corners, with a typed width and height that keep the pointer's quadrant.
#pragma once

#include "engine/sketch/sketchelementgenerator.h"

namespace zp {

class SketchRectangleGenerator : public SketchElementGenerator {
public:
    SketchRectangleGenerator(int64_t first = 31, int64_t second = 32) : SketchElementGenerator(first, second) {}

    std::shared_ptr<Polyline2D> previewPolyline(SketchInputPoints const& points) const override;
    bool hasEnoughPoints(SketchInputPoints const& points) const override;
    std::shared_ptr<Geometry2D> makeGeometry(SketchInputPoints const& points) const override;
    std::shared_ptr<DrawableGeometry> drawPreview(SketchInputPoints const& points,
                                                  double4x4 const& toWorld) const override;
    std::optional<SketchValueField> valueField(SketchInputPoints const& points, int64_t fieldId) const override;
    std::optional<double> setValue(SketchInputPoints const& points, int64_t fieldId, double value) const override;

    // The closed five-point rectangle after the typed width and height, or null.
    static std::shared_ptr<Polyline2D> rectangle(SketchInputPoints const& points);

protected:
    // The corner opposite the first, once a width and a height were typed on the pointer's side.
    std::optional<double2> typedPoint(SketchInputPoints const& points) const override;
};

}  // namespace zp
