// Small 2D vector helpers the curve classes share: finiteness tests, unit
// directions that refuse zero vectors, quarter turns and polar angles.
#pragma once

#include "engine/base/simd.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace zp {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Angles just below zero by rounding stay where they are instead of jumping to 2π.
inline constexpr double kNegativeAngleSlack = 2.220446049250313e-16;

inline bool isFinite(double2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

inline std::optional<double2> finiteOrNothing(double2 p) {
    if (!isFinite(p)) return std::nullopt;
    return p;
}

// The unit vector along v; nothing for a zero or non-finite vector.
inline std::optional<double2> unitOrNothing(double2 v) {
    const double l = simd::length(v);
    if (!(l > 0) || !std::isfinite(l)) return std::nullopt;
    return v / l;
}

inline double2 turnedLeft(double2 v) { return {-v.y, v.x}; }
inline double2 turnedRight(double2 v) { return {v.y, -v.x}; }

// z of the cross product of two plane vectors.
inline double cross2D(double2 a, double2 b) { return a.x * b.y - a.y * b.x; }

// Brings an atan2 result or a difference of two into [0, 2π) (up to the slack).
inline double normalizedAngle(double a) { return a < -kNegativeAngleSlack ? a + kTwoPi : a; }

// Polar angle of p around c, in [0, 2π).
inline double polarAngle(double2 p, double2 c) { return normalizedAngle(std::atan2(p.y - c.y, p.x - c.x)); }

// Counter-clockwise angle from direction `from` to direction `to`, in [0, 2π).
inline double counterClockwiseAngle(double2 from, double2 to) {
    return normalizedAngle(std::atan2(to.y, to.x) - std::atan2(from.y, from.x));
}

}  // namespace zp
