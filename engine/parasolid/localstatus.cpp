// Local-operation status names.
#include "engine/parasolid/localstatus.h"

#include "kernel/pk.h"

namespace zp::parasolid {

std::string localStatusName(int status) {
    switch (status) {
        case PK_local_status_ok_c: return "PK_local_status_ok_c";
        case PK_local_status_nocheck_c: return "PK_local_status_nocheck_c";
        case pkx::token::local_status_failed: return "PK_local_status_failed_c";
        case 21488: return "PK_local_status_self_shadowing_c";
        default: return "PK_local_status_not found";
    }
}

}  // namespace zp::parasolid
