// Tool modes and sub-modes the user interface asks for, and the keys it forwards.
#pragma once

#include <cstdint>

namespace zp {

// Plain integers on purpose: the interface may send any code, and an unknown one
// is stored and reported as it came (it gives the default tool).
using InputMode = int32_t;
using InputSubmode = int32_t;

namespace input_mode {
inline constexpr InputMode Default = 0, Sketch = 1, Extrude = 2, Chamfer = 3, Revolve = 4, MoveFace = 5,
                           Transform = 6, Hollow = 7, TaperFace = 8, BodyBoolean = 9, AlignFace = 10, Swept = 11,
                           SplitBody = 12, Loft = 13, OffsetPlane = 14, RotatePlane = 15, PlaneAtAngle = 16,
                           Appearance = 17, Mirror = 18, DeleteFace = 20, ConvertMeshToBody = 21,
                           ProjectOnPlane = 22, Fillet = 23, PlaneSection = 19;
// Matches no mode, so the first request after start-up always builds a tool.
inline constexpr InputMode None = 99999;
}  // namespace input_mode

namespace input_submode {
inline constexpr InputSubmode None = 0, Trim = 9, Translate = 10, Rotate = 11, Offset = 13, Default = 14,
                              ExtrudeAutomatic = 17, Move = 22, RotateGizmo = 23, UniformScale = 26;
}  // namespace input_submode

enum class InputKey : int32_t { Escape = 0, Delete = 1, Return = 2, Tab = 3 };

}  // namespace zp
