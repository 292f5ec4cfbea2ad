// Small vector and matrix types shared by the engine, the bridge and the 3D view.
// Their memory layout is fixed here once: the view reads vertex records in place,
// so float3 occupies 16 bytes (the fourth lane has no meaning) and matrices are
// four columns, column-major.
#pragma once

#include <cmath>
#include <cstddef>

namespace simd {

// Unlike vec3 and vec4 it has no alignas: a float2 takes 8 bytes with alignment 4, so an array of
// them packs without gaps.
template <class T> struct vec2 {
    T x{}, y{};
    // Lane 0 is x and lane 1 is y, found by stepping on from x, so the order of the members is
    // part of the contract. The index is not checked and must be below 2.
    T& operator[](std::size_t i) { return (&x)[i]; }
    T operator[](std::size_t i) const { return (&x)[i]; }
};

// Alignment is four lanes, so float3 takes 16 bytes and double3 takes 32; three floats alone would
// take 12 and every later member of a record would shift.
template <class T> struct alignas(4 * sizeof(T)) vec3 {
    T x{}, y{}, z{};
    T unused_{};  // alignment lane, never read
    constexpr vec3() = default;
    // Leaves unused_ at its zero default, so a vector built here has no undefined bytes.
    constexpr vec3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    // Lanes 0 to 2 are x, y and z; the index is not checked.
    T& operator[](std::size_t i) { return (&x)[i]; }
    T operator[](std::size_t i) const { return (&x)[i]; }
};

template <class T> struct alignas(4 * sizeof(T)) vec4 {
    T x{}, y{}, z{}, w{};
    constexpr vec4() = default;
    constexpr vec4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Widens a vector for a matrix product: w = 1 lets the matrix's fourth column move it, as a
    // point needs, and w = 0 leaves that column out, as a direction needs.
    constexpr vec4(vec3<T> v, T w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    T& operator[](std::size_t i) { return (&x)[i]; }
    T operator[](std::size_t i) const { return (&x)[i]; }
    // Drops w without dividing by it; after a perspective matrix the caller has to divide first.
    constexpr vec3<T> xyz() const { return {x, y, z}; }
};

// Column-major 4 x 4 matrix: columns[c][r].
template <class T> struct mat4 {
    // A default matrix is all zeros, not the identity; use identity() for a neutral start.
    vec4<T> columns[4]{};
    static constexpr mat4 identity() {
        mat4 m;
        m.columns[0].x = m.columns[1].y = m.columns[2].z = m.columns[3].w = T(1);
        return m;
    }
    // The first index picks the column, so m[3][0] is the x lane of the last column, not the first
    // lane of the last row.
    vec4<T>& operator[](std::size_t c) { return columns[c]; }
    const vec4<T>& operator[](std::size_t c) const { return columns[c]; }
};

using float2 = vec2<float>;
using float3 = vec3<float>;
using float4 = vec4<float>;
using float4x4 = mat4<float>;
using double2 = vec2<double>;
using double3 = vec3<double>;
using double4 = vec4<double>;
using double4x4 = mat4<double>;

// These checks pin the layout that in-place readers rely on: a member added or an alignment
// changed stops the build here instead of shifting records.
static_assert(sizeof(float2) == 8 && alignof(float2) == 4);
static_assert(sizeof(float3) == 16 && alignof(float3) == 16);
static_assert(sizeof(float4) == 16 && alignof(float4) == 16);
static_assert(sizeof(float4x4) == 64 && alignof(float4x4) == 16);
static_assert(sizeof(double2) == 16);
static_assert(sizeof(double3) == 32 && alignof(double3) == 32);
static_assert(sizeof(double4x4) == 128);

// --- element-wise arithmetic -------------------------------------------------

template <class T> constexpr vec2<T> operator+(vec2<T> a, vec2<T> b) { return {a.x + b.x, a.y + b.y}; }
template <class T> constexpr vec2<T> operator-(vec2<T> a, vec2<T> b) { return {a.x - b.x, a.y - b.y}; }
// Multiplies lane by lane; for the scalar product use dot.
template <class T> constexpr vec2<T> operator*(vec2<T> a, vec2<T> b) { return {a.x * b.x, a.y * b.y}; }
// T is deduced from both operands, so the scalar must have exactly the vector's type: a float2
// times 2.0f compiles, times 2.0 does not.
template <class T> constexpr vec2<T> operator*(vec2<T> a, T s) { return {a.x * s, a.y * s}; }
template <class T> constexpr vec2<T> operator*(T s, vec2<T> a) { return a * s; }
template <class T> constexpr vec2<T> operator/(vec2<T> a, T s) { return {a.x / s, a.y / s}; }
template <class T> constexpr vec2<T> operator-(vec2<T> a) { return {-a.x, -a.y}; }
// Exact comparison with no tolerance: a NaN lane makes a vector unequal even to itself, and 0
// equals -0.
template <class T> constexpr bool operator==(vec2<T> a, vec2<T> b) { return a.x == b.x && a.y == b.y; }

template <class T> constexpr vec3<T> operator+(vec3<T> a, vec3<T> b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
template <class T> constexpr vec3<T> operator-(vec3<T> a, vec3<T> b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
template <class T> constexpr vec3<T> operator*(vec3<T> a, vec3<T> b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
template <class T> constexpr vec3<T> operator*(vec3<T> a, T s) { return {a.x * s, a.y * s, a.z * s}; }
template <class T> constexpr vec3<T> operator*(T s, vec3<T> a) { return a * s; }
template <class T> constexpr vec3<T> operator/(vec3<T> a, T s) { return {a.x / s, a.y / s, a.z / s}; }
template <class T> constexpr vec3<T> operator-(vec3<T> a) { return {-a.x, -a.y, -a.z}; }
// b is taken by value, so a += a works: the copy is made before a is overwritten.
template <class T> constexpr vec3<T>& operator+=(vec3<T>& a, vec3<T> b) { return a = a + b; }
template <class T> constexpr vec3<T>& operator-=(vec3<T>& a, vec3<T> b) { return a = a - b; }
template <class T> constexpr vec3<T>& operator*=(vec3<T>& a, T s) { return a = a * s; }
// Compares the three named lanes only; unused_ has no say.
template <class T> constexpr bool operator==(vec3<T> a, vec3<T> b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

template <class T> constexpr vec4<T> operator+(vec4<T> a, vec4<T> b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
template <class T> constexpr vec4<T> operator-(vec4<T> a, vec4<T> b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
template <class T> constexpr vec4<T> operator*(vec4<T> a, T s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
template <class T> constexpr vec4<T> operator*(T s, vec4<T> a) { return a * s; }
template <class T> constexpr vec4<T> operator/(vec4<T> a, T s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
template <class T> constexpr vec4<T> operator-(vec4<T> a) { return {-a.x, -a.y, -a.z, -a.w}; }
template <class T> constexpr bool operator==(vec4<T> a, vec4<T> b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

template <class T> constexpr bool operator==(const mat4<T>& a, const mat4<T>& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// --- geometry ------------------------------------------------------------------

template <class T> constexpr T dot(vec2<T> a, vec2<T> b) { return a.x * b.x + a.y * b.y; }
template <class T> constexpr T dot(vec3<T> a, vec3<T> b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
template <class T> constexpr T dot(vec4<T> a, vec4<T> b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Order matters: (1,0,0) with (0,1,0) gives (0,0,1), and swapping the operands flips the sign.
// Parallel vectors give zero.
template <class T> constexpr vec3<T> cross(vec3<T> a, vec3<T> b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Saves the square root where lengths are only compared: (3,4) gives 25, against 5 from length.
template <class V> auto length_squared(V v) { return dot(v, v); }
template <class V> auto length(V v) { return std::sqrt(dot(v, v)); }
template <class V> auto distance(V a, V b) { return length(a - b); }
// A zero vector stays zero instead of becoming NaN.
template <class V> V normalize(V v) {
    auto l = length(v);
    // The test is also false for NaN, which comes back as it went in. A float vector so short that
    // its squares underflow, such as (1e-30, 0, 0), has length 0 here and returns unscaled, so
    // callers cannot count on a unit result.
    return l > 0 ? v / l : v;
}

// Sums the columns weighted by the vector's lanes. With an identity whose last column is
// (5,0,0,1), the point (1,2,3,1) becomes (6,2,3,1), while (1,2,3,0) stays as it is.
template <class T> constexpr vec4<T> operator*(const mat4<T>& m, vec4<T> v) {
    return m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w;
}
// Each result column is a applied to that column of b, so (a * b) * v applies b first and a
// second.
template <class T> constexpr mat4<T> operator*(const mat4<T>& a, const mat4<T>& b) {
    mat4<T> r;
    for (int c = 0; c < 4; ++c) r[c] = a * b[c];
    return r;
}
template <class T> constexpr mat4<T> transpose(const mat4<T>& m) {
    mat4<T> r;
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) r[c][k] = m[k][c];
    return r;
}

// General inverse by cofactors; a singular matrix gives non-finite values, as the GPU maths does.
template <class T> mat4<T> inverse(const mat4<T>& m) {
    // Reads the matrix as sixteen values in a row, a[4 * column + row]: a[13] is column 3, row 1.
    // This holds because the four columns follow each other without padding.
    const T* a = &m[0].x;
    T inv[16];
    // Each entry is the signed 3 x 3 determinant left when one row and one column are struck out,
    // stored already transposed: the cofactor of a[1] (column 0, row 1) goes to inv[4] (column 1,
    // row 0). The signs alternate like a chessboard, so a slip in one term spoils only some
    // matrices and is easy to miss.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column, reusing the four cofactors that belong to it.
    T det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    mat4<T> r;
    T* out = &r[0].x;
    // For a scale by 2 in x, y and z the determinant is 8 and inv[0] is 4, giving 0.5; inv[15] is
    // 8, giving 1.
    for (int i = 0; i < 16; ++i) out[i] = inv[i] / det;
    return r;
}

// --- conversions between precisions ----------------------------------------------

template <class To, class From> constexpr vec2<To> convert(vec2<From> v) { return {To(v.x), To(v.y)}; }
// The target type is named and the source deduced, as in convert<float>(v). Going from double to
// float rounds to about seven significant digits: 16777217 becomes 16777216.
template <class To, class From> constexpr vec3<To> convert(vec3<From> v) { return {To(v.x), To(v.y), To(v.z)}; }
template <class To, class From> constexpr vec4<To> convert(vec4<From> v) { return {To(v.x), To(v.y), To(v.z), To(v.w)}; }
template <class To, class From> constexpr mat4<To> convert(const mat4<From>& m) {
    mat4<To> r;
    for (int c = 0; c < 4; ++c) r[c] = convert<To>(m[c]);
    return r;
}

}  // namespace simd

namespace zp {
using simd::double2;
using simd::double3;
using simd::double4;
using simd::double4x4;
using simd::float2;
using simd::float3;
using simd::float4;
using simd::float4x4;
}  // namespace zp
