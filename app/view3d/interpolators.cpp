// Values of the running view and projection animations at a given time.
#include "app/view3d/interpolators.h"

#include <chrono>
#include <cmath>

using simd::float3;
using simd::float4;
using simd::float4x4;

namespace view3d {

// The clock's epoch is arbitrary, so only differences between two readings mean anything.
double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace view3d

namespace {

// The case for 0 returns the limit and avoids 0 / 0.
float sinc(float a) { return a == 0 ? 1.0f : std::sin(a) / a; }

// Spherical interpolation along the shorter arc.
view3d::Quaternion slerp(view3d::Quaternion a, view3d::Quaternion b, float e) {
    const float4 q1 = a.components();
    float4 q2 = b.components();
    // q and -q are the same rotation; flipping one keeps theta within a quarter turn, where
    // sinc(theta) stays well above 0.
    if (simd::dot(q1, q2) < 0) q2 = -q2;
    const float theta = 2 * std::atan2(simd::length(q1 - q2), simd::length(q1 + q2));
    // The weights equal sin((1 - e)θ) / sin θ and sin(eθ) / sin θ. Written with sinc, they become
    // plain 1 - e and e when both rotations coincide.
    const float4 q = q1 * ((1 - e) * sinc((1 - e) * theta) / sinc(theta)) + q2 * (e * sinc(e * theta) / sinc(theta));
    return view3d::normalized(view3d::Quaternion::fromComponents(q));
}

template <class V> V blend(V from, V to, float e) { return from + (to - from) * e; }

}  // namespace

ViewMatrixInterpolator::Value ViewMatrixInterpolator::currentValue(double now) const {
    if (!start) return {final, finalScale};
    const float t = float((now - *start) / duration);
    if (t >= 1) return {final, finalScale};
    // Quarter sine: quick at first, slowing to the end. A third of the time gives e = 0.5.
    const float e = float(std::sin(double(t) * 1.5707963267948966));
    if (!decomposedM1 || !decomposedM2) return {final, finalScale};

    const DecomposedMatrix& d1 = *decomposedM1;
    const DecomposedMatrix& d2 = *decomposedM2;
    DecomposedMatrix d;
    d.quaternion = slerp(d1.quaternion, d2.quaternion, e);
    d.translation = blend(d1.translation, d2.translation, e);
    d.scale = blend(d1.scale, d2.scale, e);
    d.skew = blend(d1.skew, d2.skew, e);
    d.perspective = blend(d1.perspective, d2.perspective, e);
    return {d.matrix(), d.scale};
}

float4x4 ProjectionMatrixInterpolator::currentValue(double now) const {
    if (!start) return m2;
    const float t = float((now - *start) / duration);
    if (t >= 1) return m2;
    // Equals 1 - (1 - t)^4, so halfway through the time f is already 0.9375.
    const float f = 1 + (t - 1) * (t - 1) * (t - 1) * (1 - t);
    float4x4 m;
    // Blends the elements directly, without decomposing the matrices.
    for (int c = 0; c < 4; ++c) m[c] = m1[c] * (1 - f) + m2[c] * f;
    return m;
}
