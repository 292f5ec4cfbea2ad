// The base of the shape generators: turns placed points and typed values into one
// sketch curve, describes its value fields and draws its live dimensions (lines,
// arrowheads, labels) into a preview drawable. Generators keep no input state.
#pragma once

#include "engine/base/simd.h"
#include "engine/boundingbox.h"
#include "engine/drawablegeometry.h"
#include "engine/sketch/sketchinputpoints.h"
#include "engine/sketch/sketchvaluefield.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zp {

class Geometry2D;
class Polyline2D;

struct AtomicDrawableGeometry;

class SketchElementGenerator {
public:
    SketchElementGenerator(int64_t firstFieldId = 0, int64_t secondFieldId = 0);
    virtual ~SketchElementGenerator() = default;
    SketchElementGenerator(SketchElementGenerator const&) = delete;
    SketchElementGenerator& operator=(SketchElementGenerator const&) = delete;

    virtual std::shared_ptr<Polyline2D> previewPolyline(SketchInputPoints const& points) const;
    virtual bool hasEnoughPoints(SketchInputPoints const& points) const;
    virtual std::shared_ptr<Geometry2D> makeGeometry(SketchInputPoints const& points) const;
    // The dimension graphics of the shape in progress, or null.
    virtual std::shared_ptr<DrawableGeometry> drawPreview(SketchInputPoints const& points,
                                                          double4x4 const& toWorld) const;
    virtual std::optional<SketchValueField> valueField(SketchInputPoints const& points, int64_t fieldId) const;
    virtual std::optional<double2> adjustPoint(double2 point) const;
    // The value to store for a typed field, or none when the field does not apply.
    virtual std::optional<double> setValue(SketchInputPoints const& points, int64_t fieldId, double value) const;
    // The fields that apply, first field id first.
    virtual std::vector<SketchValueField> valueFields(SketchInputPoints const& points) const;
    // The points of the default shape drawn by one press-drag-release.
    virtual std::vector<double2> pointsForDrag(std::shared_ptr<Geometry2D> const& curveUnderPress, double2 press,
                                               double2 release) const;
    // Whether a press at point continues curve from one of its ends.
    virtual bool touchesCurveEnd(std::shared_ptr<Geometry2D> const& curve, double2 point) const;

    // Where the point being placed goes when each of its fields has a typed value and
    // they leave the pointer nothing to add; none otherwise.
    std::optional<double2> pointFixedByTypedValues(SketchInputPoints const& points) const;
    // Whether the field has its value for the point being placed: typed for that point, or
    // for the earlier point the field belongs to.
    virtual bool fieldTyped(SketchInputPoints const& points, int64_t fieldId) const;

    // Replaces the preview drawable's content with drawPreview's.
    void updatePreview(SketchInputPoints const& points, double4x4 const& toWorld);

    // The arrowhead with its tip at tip and its base 5t away along angle + pi/2.
    static MeshContourTriangle makeArrowhead(double4x4 const& toWorld, double2 tip, double angle, float t);
    // The label of a field laid out along its direction, or null when the field does not apply.
    std::shared_ptr<std::vector<MeshTextVertex>> makeValueLabel(SketchInputPoints const& points,
                                                               double4x4 const& toWorld, int64_t fieldId) const;
    // The same for a label whose text runs across its direction (angles).
    std::shared_ptr<std::vector<MeshTextVertex>> makeAngleLabel(SketchInputPoints const& points,
                                                               double4x4 const& toWorld, int64_t fieldId) const;
    // The label's glyph box in layout units (before labelScale); null when the field does not
    // apply or lays out nothing.
    std::shared_ptr<BaseBoundingBox<double2>> valueLabelBounds(SketchInputPoints const& points,
                                                              double4x4 const& toWorld, int64_t fieldId) const;
    // What a label will show, before layout.
    std::optional<Text2D> valueLabelText(SketchInputPoints const& points, double4x4 const& toWorld, int64_t fieldId,
                                         bool acrossDirection) const;

    std::shared_ptr<AtomicDrawableGeometry> preview;
    int64_t firstFieldId = 0;
    int64_t secondFieldId = 0;

protected:
    // Where the typed values put the last point, when they give it a place of its own.
    virtual std::optional<double2> typedPoint(SketchInputPoints const& points) const;
    // A field record with its caption and formatter filled in from the id.
    static SketchValueField fieldFor(int64_t fieldId);
    // The typed value unchanged when the field applies now.
    std::optional<double> valueWhenFieldApplies(SketchInputPoints const& points, int64_t fieldId, double value) const;
};

// Screen-constant unit of the sketch graphics: three pixels at the visible work plane.
float sketchPickTolerance();
// World length of one text layout unit in a value label: the text keeps its screen size
// (a digit about 12 pixels high) and its hit box is scaled alike.
double labelScale();

}  // namespace zp
