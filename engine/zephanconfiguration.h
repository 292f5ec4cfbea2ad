// The settings record the user interface sends whole: theme colours, line widths,
// units and the flattening tolerances that curves and bodies read at every call.
#pragma once

#include "engine/base/simd.h"
#include "engine/units.h"

#include <cstdint>

namespace zp {

struct ZephanConfiguration {
    int32_t gridMode = 0;  // 1 doubles the base grid step
    float4 bodyDefaultColor;
    float4 bodySelectedColor;
    float4 edgeColor;
    float4 edgeSelectedColor;
    float4 planeColor;
    float4 meshColor;
    float edgeLineWidth = 0;
    float4 contourColor;
    float4 contourHighlightColor;
    float4 contourSelectedColor;
    float4 sketchColor;
    float4 sketchConstructionColor;
    float4 sketchConstructionLineColor;
    float4 sketchTextColor;
    float lineWidth = 0;
    float4 gridColor;
    UnitsConfiguration units;
    double maxMeshAngleError = 0;    // radians
    double maxMeshChordalError = 0;  // metres
};

}  // namespace zp
