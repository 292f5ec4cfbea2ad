#include "engine/parasolid/parasolidsweep.h"

#include "engine/base/scopeguard.h"
#include "kernel/pk.h"

namespace zp::parasolid {

std::optional<SweptFaces> sweepBody(int body, double3 vector, bool vertexFlag) {
    const double path[3] = {vector.x, vector.y, vector.z};
    int n = 0, check = 0;
    int* lateral = nullptr;
    int* base = nullptr;
    ScopeGuard release([&] {
        PK_MEMORY_free(lateral);
        PK_MEMORY_free(base);
    });
    if (PK_BODY_sweep(body, path, vertexFlag, &n, &lateral, &base, &check) != 0 ||
        check == pkx::token::local_check_failed)
        return std::nullopt;
    return SweptFaces{{lateral, lateral + n}, {base, base + n}};
}

}  // namespace zp::parasolid
