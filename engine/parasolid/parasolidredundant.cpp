#include "engine/parasolid/parasolidredundant.h"

#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidlog.h"
#include "kernel/pk.h"

namespace zp::parasolid {

bool deleteRedundantTopology(int entity) {
    int cls = 0;
    if (PK_ENTITY_ask_class(entity, &cls) != 0) return false;
    pkx::DeleteRedundantOptions options;
    // Mesh-made faces are only merged where they lie exactly on one plane.
    if (hasFacetGeometry(entity)) {
        options.token12 = 23153;
        options.logical16 = true;
        options.tolerance24 = 1e-11;
    }
    if (PK_TOPOL_delete_redundant_2(entity, &options, nullptr) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    return true;
}

}  // namespace zp::parasolid
