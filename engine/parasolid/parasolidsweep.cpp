/*
 * Turns the kernel's sweep and spin of a body into one optional result. Each entry point converts
 * its vectors to the kernel's plain arrays and passes its call to a shared helper, which owns the
 * output arrays and judges success. The body itself is changed in place; the result only lists
 * tags.
 */
#include "engine/parasolid/parasolidsweep.h"

#include "engine/base/scopeguard.h"
#include "kernel/pk.h"

namespace zp::parasolid {

namespace {

// Runs a sweep-like kernel call and takes over the arrays it hands out.
template <class Call>
std::optional<SweptFaces> collect(Call const& call) {
    int n = 0, check = 0;
    int* lateral = nullptr;
    int* base = nullptr;
    ScopeGuard release([&] {
        PK_MEMORY_free(lateral);
        PK_MEMORY_free(base);
    });
    // Success takes both a zero code and a passed check, as the call can return 0 with a failed
    // local check. The arrays are copied into the vectors before the guard frees them, on this
    // path and the next.
    if (call(&n, &lateral, &base, &check) != 0 || check == pkx::token::local_check_failed) return std::nullopt;
    return SweptFaces{{lateral, lateral + n}, {base, base + n}};
}

}  // namespace

std::optional<SweptFaces> sweepBody(int body, double3 vector, bool vertexFlag) {
    const double path[3] = {vector.x, vector.y, vector.z};
    return collect([&](int* n, int** lateral, int** base, int* check) {
        return PK_BODY_sweep(body, path, vertexFlag, n, lateral, base, check);
    });
}

std::optional<SweptFaces> spinBody(int body, double3 axisOrigin, double3 axisDirection, double angle,
                                   bool vertexFlag) {
    // The direction is passed on as given; nothing here makes it unit length.
    pkx::Axis axis;
    axis.location[0] = axisOrigin.x, axis.location[1] = axisOrigin.y, axis.location[2] = axisOrigin.z;
    axis.axis[0] = axisDirection.x, axis.axis[1] = axisDirection.y, axis.axis[2] = axisDirection.z;
    return collect([&](int* n, int** lateral, int** base, int* check) {
        return PK_BODY_spin(body, &axis, angle, vertexFlag, n, lateral, base, check);
    });
}

}  // namespace zp::parasolid
