// Kernel benchmarks run on a session of their own, with their own frustrum. A session
// already running (the engine's) is stopped for the while and started again at the
// end, so every benchmark leaves the session as it found it.
#pragma once

#include "kernel/pk.h"

namespace bench {

// Starts a session with this frustrum; returns its partition.
int beginKernelSession(const pkx::Frustrum& frustrum);
void endKernelSession();

}  // namespace bench
