// Built from unit quaternions of half-way directions: exact for quarter and half
// turns, and stable near opposite directions, where the half-way vector vanishes.
#include "engine/tools/rotationbetweendirections.h"

#include <cmath>

namespace zp {

namespace {

struct Quaternion {
    double3 v;
    double w = 1;
};

double4x4 toMatrix(Quaternion const& q) {
    const double x = q.v.x, y = q.v.y, z = q.v.z, w = q.w;
    double4x4 m = double4x4::identity();
    m[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0};
    m[1] = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0};
    m[2] = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0};
    return m;
}

// From unit a to unit b when they are at most a quarter turn apart.
Quaternion halfWay(double3 a, double3 b) {
    const double3 h = simd::normalize(a + b);
    return {simd::cross(a, h), simd::dot(a, h)};
}

}  // namespace

double4x4 rotationBetweenDirections(double3 a, double3 b) {
    a = simd::normalize(a);
    b = simd::normalize(b);
    if (simd::length(a) == 0 || simd::length(b) == 0) return double4x4::identity();
    if (simd::dot(a, b) >= 0) return toMatrix(halfWay(a, b));
    const double3 s = a + b;
    if (simd::length_squared(s) <= 0x1p-104) {
        // Opposite: a half turn about an axis across a, taken from the world axis a leans on least.
        const double ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
        const double3 e = ax <= ay && ax <= az ? double3{1, 0, 0} : ay <= az ? double3{0, 1, 0} : double3{0, 0, 1};
        return toMatrix({simd::normalize(simd::cross(a, e)), 0});
    }
    const double3 h = simd::normalize(s);
    return toMatrix(halfWay(h, b)) * toMatrix(halfWay(a, h));
}

}  // namespace zp
