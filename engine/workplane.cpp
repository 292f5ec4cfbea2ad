/*
 * Builds plane frames and moves them. The makers differ in how they derive the axes, but they end
 * in fromAxes, which fills both matrices. Moving a frame goes the same way instead of editing
 * single fields, because a new origin or axis changes both matrices.
 */
#include "engine/workplane.h"

#include <cmath>

namespace zp {

Workplane Workplane::fromAxes(double3 origin, double3 x, double3 y, double3 n) {
    Workplane w;
    w.origin = origin;
    w.xAxis = x;
    w.yAxis = y;
    w.normal = n;
    // A fourth component of 0 keeps directions free of the translation; the origin takes 1.
    w.toWorld.columns[0] = double4(x, 0);
    w.toWorld.columns[1] = double4(y, 0);
    w.toWorld.columns[2] = double4(n, 0);
    w.toWorld.columns[3] = double4(origin, 1);
    w.toLocal = simd::inverse(w.toWorld);
    return w;
}

Workplane Workplane::fromOriginAndNormal(double3 origin, double3 normal) {
    const double3 n = simd::normalize(normal);
    double3 r{0, 0, 1};
    // For unit vectors the cross length is the sine of their angle, so it vanishes for a normal
    // along plus or minus z. Normal (0,0,1) then gives x = (1,0,0) and y = (0,1,0).
    if (simd::length(simd::cross(r, n)) < 1.1920928955078125e-07) r = {0, 1, 0};
    double3 x = simd::normalize(simd::cross(r, n));
    double3 y = simd::normalize(simd::cross(n, x));
    if (y.z < 0) {
        // Negating both axes keeps x cross y along the normal; negating one would mirror the
        // frame.
        x = -x;
        y = -y;
    }
    return fromAxes(origin, x, y, n);
}

Workplane Workplane::fromOriginXAxisAndNormal(double3 origin, double3 xAxis, double3 normal) {
    const double3 n = simd::normalize(normal);
    // x is kept as given apart from its length, so the caller must pass one perpendicular to the
    // normal.
    const double3 x = simd::normalize(xAxis);
    const double3 y = simd::normalize(simd::cross(n, x));
    return fromAxes(origin, x, y, n);
}

Workplane Workplane::fromOriginNormalAndUp(double3 origin, double3 normal, double3 up) {
    const double3 n = simd::normalize(normal);
    const double3 u = simd::normalize(up);
    // Up may lean but must not be parallel to the normal; y becomes its part within the plane.
    const double3 x = simd::normalize(simd::cross(u, n));
    const double3 y = simd::normalize(simd::cross(n, x));
    return fromAxes(origin, x, y, n);
}

Workplane::Workplane(double3 o, double3 xDirection, double3 yDirection) {
    const double3 x = simd::normalize(xDirection);
    const double3 n = simd::cross(x, simd::normalize(yDirection));
    *this = fromAxes(o, x, simd::cross(n, x), n);
}

bool Workplane::isSame(Workplane const& other) const {
    // Opposite axes give a dot product of -1 and so count as different.
    auto parallel = [](double3 a, double3 b) { return std::fabs(simd::dot(a, b) - 1.0) <= 1e-7; };
    return simd::distance(origin, other.origin) < 1e-8 && parallel(xAxis, other.xAxis) &&
           parallel(yAxis, other.yAxis) && parallel(normal, other.normal);
}

void Workplane::setOrigin(double3 newOrigin) { *this = fromAxes(newOrigin, xAxis, yAxis, normal); }

Workplane Workplane::transformed(double4x4 const& m) const {
    const auto direction = [&m](double3 v) { return (m * double4(v, 0)).xyz(); };
    return fromAxes((m * double4(origin, 1)).xyz(), direction(xAxis), direction(yAxis), direction(normal));
}

}  // namespace zp
