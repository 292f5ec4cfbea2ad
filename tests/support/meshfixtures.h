// Triangle fixtures for mesh tests: closed boxes and prisms with outward facets,
// as flat lists of corners (three per facet).
#pragma once

#include <array>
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

}  // namespace zp::test
