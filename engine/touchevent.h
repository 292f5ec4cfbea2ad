// One pointer event as every tool receives it.
#pragma once

#include "engine/base/simd.h"

#include <cstdint>

namespace zp {

struct TouchEvent {
    enum class Source : uint8_t { Unknown = 0, Touch = 1, Pointer = 2 };
    // Bit mask: 1 shift, 2 control, 4 option, 8 command.
    using KeyModifier = uint8_t;
    static constexpr KeyModifier Shift = 1, Control = 2, Option = 4, Command = 8;

    double3 rayOrigin;
    double3 rayDirection;  // unit length only for hover events
    double pickTolerance = 0;
    Source source = Source::Pointer;
    KeyModifier modifiers = 0;
    float4x4 cameraMatrix = float4x4::identity();
};

}  // namespace zp
