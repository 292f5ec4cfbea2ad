// Stamps for input panels, so the user interface tells a new panel from a repeated one.
#pragma once

#include <cstdint>

namespace zp {

// Monotonic nanoseconds mixed with a process-wide random number; never negative.
int64_t makeUniqueId();

}  // namespace zp
