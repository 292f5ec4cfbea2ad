// Triangle fixtures for mesh tests: closed boxes and prisms with outward facets,
// as flat lists of corners (three per facet).
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace zp::test {

using Corner = std::array<double, 3>;

// 12 facets of the box [origin, origin + size], facing outwards.
inline std::vector<Corner> boxCorners(Corner origin, Corner size) {
    auto p = [&](int i, int j, int k) {
        return Corner{origin[0] + i * size[0], origin[1] + j * size[1], origin[2] + k * size[2]};
    };
    // Each quad anticlockwise seen from outside.
    const int quads[6][4][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},  // bottom, -z
        {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},  // top, +z
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},  // front, -y
        {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},  // back, +y
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},  // left, -x
        {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},  // right, +x
    };
    std::vector<Corner> corners;
    for (auto const& q : quads) {
        Corner c[4];
        for (int i = 0; i < 4; ++i) c[i] = p(q[i][0], q[i][1], q[i][2]);
        for (int i : {0, 1, 2, 0, 2, 3}) corners.push_back(c[i]);
    }
    return corners;
}

// The closed profile {r, z} (r >= 0; points on the axis become poles) turned about z
// in `segments` equal steps: quads split in two, triangles at the axis.
inline std::vector<Corner> revolvedCorners(std::vector<std::array<double, 2>> const& profile, int segments) {
    std::vector<Corner> corners;
    auto at = [&](std::array<double, 2> p, int step) {
        const double phi = 2 * std::numbers::pi * step / segments;
        return Corner{p[0] * std::cos(phi), p[0] * std::sin(phi), p[1]};
    };
    for (size_t i = 0; i < profile.size(); ++i) {
        const auto a = profile[i], b = profile[(i + 1) % profile.size()];
        if (a[0] == 0 && b[0] == 0) continue;
        for (int j = 0; j < segments; ++j) {
            const Corner p = at(a, j), q = at(b, j), r = at(b, j + 1), s = at(a, j + 1);
            if (a[0] != 0) corners.insert(corners.end(), {p, q, s});
            if (b[0] != 0) corners.insert(corners.end(), {q, r, s});
        }
    }
    return corners;
}

// A box [0, size]^2 x [0, height] whose top is the height field height + bump(x, y)
// on an n x n grid; the sides follow the top's edge.
inline std::vector<Corner> heightFieldBoxCorners(double size, double height, int n,
                                                 std::function<double(double, double)> const& bump) {
    std::vector<Corner> corners;
    auto top = [&](int i, int j) {
        const double x = size * i / n, y = size * j / n;
        return Corner{x, y, height + bump(x, y)};
    };
    auto bottom = [&](int i, int j) { return Corner{size * i / n, size * j / n, 0}; };
    auto quad = [&](Corner a, Corner b, Corner c, Corner d) { corners.insert(corners.end(), {a, b, c, a, c, d}); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            quad(top(i, j), top(i + 1, j), top(i + 1, j + 1), top(i, j + 1));
            quad(bottom(i, j), bottom(i, j + 1), bottom(i + 1, j + 1), bottom(i + 1, j));
        }
    for (int k = 0; k < n; ++k) {
        quad(bottom(k, 0), bottom(k + 1, 0), top(k + 1, 0), top(k, 0));
        quad(bottom(n, k), bottom(n, k + 1), top(n, k + 1), top(n, k));
        quad(bottom(k + 1, n), bottom(k, n), top(k, n), top(k + 1, n));
        quad(bottom(0, k + 1), bottom(0, k), top(0, k), top(0, k + 1));
    }
    return corners;
}

// The convex profile {x, y} extruded from z = 0 to the height: top and bottom as fans
// about the profile's centroid, each side a quad split in two.
inline std::vector<Corner> extrudedCorners(std::vector<std::array<double, 2>> const& profile, double height) {
    std::vector<Corner> corners;
    double cx = 0, cy = 0;
    for (auto const& p : profile) {
        cx += p[0] / double(profile.size());
        cy += p[1] / double(profile.size());
    }
    for (size_t i = 0; i < profile.size(); ++i) {
        const auto a = profile[i], b = profile[(i + 1) % profile.size()];
        corners.insert(corners.end(), {Corner{cx, cy, height}, Corner{a[0], a[1], height}, Corner{b[0], b[1], height}});
        corners.insert(corners.end(), {Corner{cx, cy, 0}, Corner{b[0], b[1], 0}, Corner{a[0], a[1], 0}});
        const Corner p{a[0], a[1], 0}, q{b[0], b[1], 0}, r{b[0], b[1], height}, t{a[0], a[1], height};
        corners.insert(corners.end(), {p, q, r, p, r, t});
    }
    return corners;
}

}  // namespace zp::test
