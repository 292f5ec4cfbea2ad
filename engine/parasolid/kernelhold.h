// Holds the kernel across a sequence of calls that must run as one (go back to a
// mark, operate, draw, go back again): other threads wait until the hold ends.
#pragma once

#include "kernel/pk.h"

namespace zp {

using KernelHold = pkx::Hold;

}  // namespace zp
