// Numbers the sketch tool and its sub-modes agree on: when two points are one,
// the id of drawn graphics that name nothing, and the ids of the value fields.
#pragma once

#include "engine/zephanid.h"

#include <cstdint>

namespace zp {

// Plane points closer than this are the same point.
inline constexpr double kSketchSamePoint = 1e-8;

// Metres a sketch can span: its regions are cut from a sheet of this size about its origin.
inline constexpr double kSketchModelSpace = 20.0;

// Carried by previews, guides and dimension graphics: nothing to pick or highlight.
inline constexpr ZephanId kSketchNoEntity{uint8_t(255), 65535u, 65535u};

// Value fields of the shape generators; unique across all of them.
namespace sketch_field {
inline constexpr int64_t Length = 29, Angle = 30, Width = 31, Height = 32, Diameter = 33, FirstAxis = 34,
                         SecondAxis = 35, ArcAngle = 36, Radius = 37;
}  // namespace sketch_field

}  // namespace zp
