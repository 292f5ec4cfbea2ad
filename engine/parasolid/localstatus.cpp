// Local-operation status names, in token order from the kernel's first status.
#include "engine/parasolid/localstatus.h"

#include "kernel/pkedits.h"

#include <array>

namespace zp::parasolid {

namespace {

// The position of a name is its status minus local_status_first, so the list must stay gapless and
// in token order; a name inserted in the middle shifts all that follow. With the first token at
// 21450, status 21455 gives position 5, PK_local_status_cant_extend_c.
constexpr std::array<const char*, 39> kNames = {
    "PK_local_status_ok_c",                  // 21450
    "PK_local_status_nocheck_c",             // 21451
    "PK_local_status_failed_c",              // 21452
    "PK_local_status_bad_topology_c",        // 21453
    "PK_local_status_bad_geometry_c",        // 21454
    "PK_local_status_cant_extend_c",         // 21455
    "PK_local_status_cant_intersect_c",      // 21456
    "PK_local_status_cant_heal_c",           // 21457
    "PK_local_status_face_vanished_c",       // 21458
    "PK_local_status_edge_vanished_c",       // 21459
    "PK_local_status_self_intersecting_c",   // 21460
    "PK_local_status_bad_offset_c",          // 21461
    "PK_local_status_offset_too_large_c",    // 21462
    "PK_local_status_bad_taper_c",           // 21463
    "PK_local_status_taper_too_steep_c",     // 21464
    "PK_local_status_bad_reference_c",       // 21465
    "PK_local_status_bad_direction_c",       // 21466
    "PK_local_status_unsupported_surface_c", // 21467
    "PK_local_status_unsupported_face_c",    // 21468
    "PK_local_status_bad_blend_c",           // 21469
    "PK_local_status_blend_too_large_c",     // 21470
    "PK_local_status_blend_failed_c",        // 21471
    "PK_local_status_cant_delete_c",         // 21472
    "PK_local_status_open_shell_c",          // 21473
    "PK_local_status_disjoint_result_c",     // 21474
    "PK_local_status_empty_result_c",        // 21475
    "PK_local_status_bad_thickness_c",       // 21476
    "PK_local_status_thickness_too_large_c", // 21477
    "PK_local_status_bad_transform_c",       // 21478
    "PK_local_status_cant_transform_c",      // 21479
    "PK_local_status_bad_edge_c",            // 21480
    "PK_local_status_bad_vertex_c",          // 21481
    "PK_local_status_tolerance_c",           // 21482
    "PK_local_status_precision_c",           // 21483
    "PK_local_status_bad_loop_c",            // 21484
    "PK_local_status_bad_shell_c",           // 21485
    "PK_local_status_too_complex_c",         // 21486
    "PK_local_status_not_solid_c",           // 21487
    "PK_local_status_self_shadowing_c",      // 21488
};
// Ties the array's declared size to the token range: 21488 - 21450 + 1 = 39. It checks neither the
// order nor the number of names written; a shorter list would still compile and leave null
// pointers at the end.
static_assert(kNames.size() == pkx::token::local_status_last - pkx::token::local_status_first + 1);

}  // namespace

std::string localStatusName(int status) {
    // Must come before the lookup, which has no bounds check of its own. A status one below the
    // first would give -1, which becomes a huge index once converted to size_t.
    if (status < pkx::token::local_status_first || status > pkx::token::local_status_last)
        return "PK_local_status_not found";
    return kNames[size_t(status - pkx::token::local_status_first)];
}

}  // namespace zp::parasolid
