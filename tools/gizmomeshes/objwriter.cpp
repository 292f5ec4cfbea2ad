// OBJ output with fixed six-decimal numbers, so the same build writes the same bytes.
#include "objwriter.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace gizmomeshes {

namespace {

// Cross product of the two edges leaving a, scaled to length one. It points to the side from which
// a, b, c run counter-clockwise, so outward for the builders' solids. A triangle without area gets
// +z instead of a division by zero.
Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    const Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return l > 0 ? Vec3{n.x / l, n.y / l, n.z / l} : Vec3{0, 0, 1};
}

std::string line(char const* format, double a, double b, double c) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

bool writeObj(std::string const& path, std::vector<NamedGroup> const& groups) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "# Orientation gizmo: per axis its positive end, its shaft and its negative end\n";
    // OBJ numbers vertices and normals from 1 through the whole file, not per group, so both
    // counts carry over from group to group.
    std::size_t vertexBase = 0, normalBase = 0;
    for (auto const& group : groups) {
        auto const& m = group.mesh;
        out << "g " << group.name << "\n";
        for (auto const& p : m.positions)
            out << line("v %.6f %.6f %.6f", p.x, p.y, p.z)
                << line(" %.6f %.6f %.6f\n", group.color[0], group.color[1], group.color[2]);
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const Vec3 n = faceNormal(m.positions[m.indices[i]], m.positions[m.indices[i + 1]],
                                      m.positions[m.indices[i + 2]]);
            out << line("vn %.6f %.6f %.6f\n", n.x, n.y, n.z);
        }
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            // One normal per triangle, in the order written above. After a first group of 10
            // triangles, the second group's first face uses normal 0 + 10 + 1 = 11.
            const std::size_t normal = normalBase + i / 3 + 1;
            out << "f";
            // The empty field between the slashes is the texture coordinate, which these meshes
            // lack.
            for (int k = 0; k < 3; ++k) out << ' ' << vertexBase + m.indices[i + std::size_t(k)] + 1 << "//" << normal;
            out << "\n";
        }
        vertexBase += m.positions.size();
        normalBase += m.indices.size() / 3;
    }
    // Flushing brings out write errors still hidden in the stream's buffer.
    return bool(out.flush());
}

}  // namespace gizmomeshes
