// Points and directions across the interface: metres and plain arrays outside,
// millimetres and OCCT values inside.
#pragma once

#include "kernel/units.h"

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cmath>

namespace mk {

// The layer's modelling tolerance in metres: sizes below it have no extent.
inline constexpr double kSmallestSize = 1e-8;

inline bool allFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

inline gp_Pnt pointIn(const double p[3]) {
    return gp_Pnt(units::lengthIn(p[0]), units::lengthIn(p[1]), units::lengthIn(p[2]));
}

inline void pointOut(const gp_Pnt& p, double out[3]) {
    out[0] = units::lengthOut(p.X());
    out[1] = units::lengthOut(p.Y());
    out[2] = units::lengthOut(p.Z());
}

inline void dirOut(const gp_Dir& d, double out[3]) {
    out[0] = d.X();
    out[1] = d.Y();
    out[2] = d.Z();
}

}  // namespace mk
