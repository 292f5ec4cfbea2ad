// One editable dimension of a shape as the input panel and the dimension label
// show it, and a label's text before it is laid out into glyphs.
#pragma once

#include "engine/base/simd.h"
#include "engine/units.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zp {

struct SketchValueField {
    std::string label;  // localised caption
    FormatterType formatterType = FormatterType::Length;
    int64_t uniqueInputId = 0;
    double angle = 0;    // direction the label is laid out along, in the plane
    double2 position;    // label anchor, plane coordinates
    std::optional<double> measuredAngle;
    double value = 0;    // model value (metres or radians)
};

struct Text2D {
    virtual ~Text2D() = default;
    std::string text;
    int32_t anchor = 0;  // alignment mode of the text layout
    float size = 0;
    float4x4 transform;  // placement in the plane, before the workplane matrix
    float4 color;
    // The signs the layout's x and y axes took so that the text reads upright on screen.
    double2 turn{1, 1};
};

}  // namespace zp
