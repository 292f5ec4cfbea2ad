// The benchmarks' own kernel sessions, and the engine's session put back after them.
#include "bench/kernelsession.h"

#include "engine/engine.h"

namespace bench {

namespace {

// Carries from beginKernelSession to endKernelSession whether a running session was stopped; there
// is one flag, so the pairs must not nest.
bool restartEngineSession = false;

// Gives 0 when the query fails or finds no partition, which beginKernelSession takes as no session
// to stop.
int firstPartition() {
    int n = 0;
    int* partitions = nullptr;
    if (PK_SESSION_ask_partitions(&n, &partitions) != 0) return 0;
    const int partition = n > 0 ? partitions[0] : 0;
    PK_MEMORY_free(partitions);
    return partition;
}

}  // namespace

int beginKernelSession(const pkx::Frustrum& frustrum) {
    restartEngineSession = firstPartition() != 0;
    if (restartEngineSession) PK_SESSION_stop();
    // The frustrum has to be registered before the session starts.
    PK_SESSION_register_fru_2(&frustrum);
    PK_SESSION_start(nullptr);
    return firstPartition();
}

void endKernelSession() {
    PK_SESSION_stop();
    if (restartEngineSession) zp::Engine::shared().parasolid.start();
    restartEngineSession = false;
}

}  // namespace bench
