// Builders of the handle solids. Solids of revolution are made along z and then
// turned onto the asked axis by a cyclic swap of coordinates, which keeps winding.
#include "shapes.h"

#include <cmath>
#include <numbers>

namespace gizmomeshes {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The point (1, 0, 5) becomes (5, 1, 0) for X and (0, 5, 1) for Y: the height along z lands on the
// asked axis. Swapping just two coordinates would mirror the solid and turn its faces inward.
Vec3 onAxis(Vec3 p, Axis axis) {
    switch (axis) {
    case Axis::X: return {p.z, p.x, p.y};
    case Axis::Y: return {p.y, p.z, p.x};
    default: return p;
    }
}

// Collects one mesh. Points are turned onto the axis as they are stored, so the helpers below can
// all think in terms of z, and they pass vertices around as indices into the mesh.
struct Builder {
    TriangleMesh mesh;
    Axis axis = Axis::Z;

    uint32_t vertex(double x, double y, double z) {
        mesh.positions.push_back(onAxis({x, y, z}, axis));
        return uint32_t(mesh.positions.size() - 1);
    }
    void triangle(uint32_t a, uint32_t b, uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
    // Quad a-b-c-d counter-clockwise from outside.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        // Both halves share the diagonal a-c and keep the quad's winding.
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // Ring of vertices at height z; the first repeats at the end so quads never wrap.
    std::vector<uint32_t> ring(double radius, double z, int sides) {
        std::vector<uint32_t> r;
        for (int i = 0; i <= sides; ++i) {
            // The modulo gives the last vertex exactly angle 0 again, so it matches the first to
            // the bit and leaves no crack. With 16 sides the ring has 17 vertices.
            const double a = kTwoPi * (i % sides) / sides;
            r.push_back(vertex(radius * std::cos(a), radius * std::sin(a), z));
        }
        return r;
    }
    // Band between a lower ring and an upper ring (upper at larger z), outward facing.
    void band(std::vector<uint32_t> const& lower, std::vector<uint32_t> const& upper) {
        // Both rings need the same number of sides. Passing the higher ring as lower would turn
        // the faces inward.
        for (std::size_t i = 0; i + 1 < lower.size(); ++i) quad(lower[i], lower[i + 1], upper[i + 1], upper[i]);
    }
    // A disc at z cut into concentric rings; facing +z when up, else -z.
    void disc(double radius, double z, int sides, int rings, bool up) {
        // The innermost ring has no ring inside it, so it becomes a fan around the centre; each
        // further ring is joined to the previous one by quads. The disc makes its own rim vertices
        // rather than sharing those of the wall.
        const uint32_t centre = vertex(0, 0, z);
        std::vector<uint32_t> inner;
        for (int k = 1; k <= rings; ++k) {
            auto outer = ring(radius * k / rings, z, sides);
            for (std::size_t i = 0; i + 1 < outer.size(); ++i) {
                if (inner.empty()) {
                    if (up) triangle(centre, outer[i], outer[i + 1]);
                    else triangle(centre, outer[i + 1], outer[i]);
                } else if (up) {
                    quad(inner[i], outer[i], outer[i + 1], inner[i + 1]);
                } else {
                    quad(inner[i], inner[i + 1], outer[i + 1], outer[i]);
                }
            }
            inner = std::move(outer);
        }
    }
};

}  // namespace

void TriangleMesh::append(TriangleMesh const& other) {
    // Taken before the insert: the other mesh's vertex 0 ends up at this position, so its indices
    // are shifted by it.
    const auto base = uint32_t(positions.size());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    for (auto i : other.indices) indices.push_back(base + i);
}

TriangleMesh cylinder(double radius, double z0, double z1, int sides, int lengthSegments, bool capStart, bool capEnd,
                      Axis axis) {
    // z0 must lie below z1, since the bands are wound for a rising z.
    Builder b{{}, axis};
    std::vector<uint32_t> lower = b.ring(radius, z0, sides);
    for (int k = 1; k <= lengthSegments; ++k) {
        auto upper = b.ring(radius, z0 + (z1 - z0) * k / lengthSegments, sides);
        b.band(lower, upper);
        lower = std::move(upper);
    }
    // Keeps cap rings at most 30 units wide: a radius of 25 gives one ring, 70 gives three. The
    // small gizmo radii also come out as one.
    const int capRings = std::max(1, int(std::ceil(radius / 30.0)));
    if (capStart) b.disc(radius, z0, sides, capRings, false);
    if (capEnd) b.disc(radius, z1, sides, capRings, true);
    return b.mesh;
}

TriangleMesh cone(double baseRadius, double zBase, double zTip, int sides, int rings, Axis axis) {
    Builder b{{}, axis};
    const bool pointsUp = zTip > zBase;
    std::vector<uint32_t> previous = b.ring(baseRadius, zBase, sides);
    for (int k = 1; k < rings; ++k) {
        const double f = double(k) / rings;
        auto next = b.ring(baseRadius * (1 - f), zBase + (zTip - zBase) * f, sides);
        // When the tip is below the base, the next ring is the lower one, so the two swap places
        // to keep the band facing outward.
        if (pointsUp) b.band(previous, next);
        else b.band(next, previous);
        previous = std::move(next);
    }
    // The tip is a single vertex; a ring of radius 0 would only add triangles without area.
    const uint32_t tip = b.vertex(0, 0, zTip);
    for (std::size_t i = 0; i + 1 < previous.size(); ++i) {
        if (pointsUp) b.triangle(previous[i], previous[i + 1], tip);
        else b.triangle(previous[i + 1], previous[i], tip);
    }
    // The base looks away from the tip, so it faces down when the cone points up.
    b.disc(baseRadius, zBase, sides, std::max(1, int(std::ceil(baseRadius / 30.0))), !pointsUp);
    return b.mesh;
}

TriangleMesh sphere(Vec3 centre, double radius, int slices, int stacks) {
    Builder b;
    const auto point = [&](int stack, int slice) {
        // Polar angle 0 is the pole at +z and pi the one at -z. The builder keeps its default
        // axis, so nothing is turned here.
        const double polar = std::numbers::pi * stack / stacks;
        const double azimuth = kTwoPi * (slice % slices) / slices;
        return b.vertex(centre.x + radius * std::sin(polar) * std::cos(azimuth),
                        centre.y + radius * std::sin(polar) * std::sin(azimuth), centre.z + radius * std::cos(polar));
    };
    // Rows from the top pole (stack 0) to the bottom pole; each row repeats its first vertex.
    std::vector<std::vector<uint32_t>> rows;
    for (int stack = 0; stack <= stacks; ++stack) {
        std::vector<uint32_t> row;
        for (int slice = 0; slice <= slices; ++slice) row.push_back(point(stack, slice));
        rows.push_back(std::move(row));
    }
    for (int stack = 0; stack < stacks; ++stack)
        for (int slice = 0; slice < slices; ++slice) {
            const uint32_t a = rows[stack][slice], bb = rows[stack + 1][slice];
            const uint32_t c = rows[stack + 1][slice + 1], d = rows[stack][slice + 1];
            // At the top pole a and d are the same place, and at the bottom pole bb and c are, so
            // those triangles would have no area and are left out. With 16 slices and 12 stacks, 2
            // * 16 * 11 = 352 triangles remain.
            if (stack > 0) b.triangle(a, bb, d);
            if (stack + 1 < stacks) b.triangle(bb, c, d);
        }
    return b.mesh;
}

TriangleMesh torus(double majorRadius, double minorRadius, int majorSegments, int minorSegments) {
    TriangleMesh mesh;
    // Around the y axis: the tube centre runs through (R cos u, 0, -R sin u), which turns
    // counter-clockwise seen from +y.
    for (int i = 0; i <= majorSegments; ++i) {
        const double u = kTwoPi * (i % majorSegments) / majorSegments;
        // The minus sign matters for the winding below: with a plus, the same index order would
        // face into the tube.
        const Vec3 radial{std::cos(u), 0, -std::sin(u)};
        for (int j = 0; j <= minorSegments; ++j) {
            const double v = kTwoPi * (j % minorSegments) / minorSegments;
            // Distance from the y axis: v = 0 is the outermost line of the tube and v = pi the
            // innermost. Radii 600 and 18 span 582 to 618.
            const double r = majorRadius + minorRadius * std::cos(v);
            mesh.positions.push_back({r * radial.x, minorRadius * std::sin(v), r * radial.z});
        }
    }
    // Each cross-section holds minorSegments + 1 vertices because the first is repeated. With 8
    // segments, at(2, 3) is 2 * 9 + 3 = 21.
    const auto at = [&](int i, int j) { return uint32_t(i * (minorSegments + 1) + j); };
    for (int i = 0; i < majorSegments; ++i)
        for (int j = 0; j < minorSegments; ++j) {
            const uint32_t a = at(i, j), bb = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            mesh.indices.insert(mesh.indices.end(), {a, bb, c, a, c, d});
        }
    return mesh;
}

TriangleMesh box(Vec3 centre, double side, int divisions) {
    TriangleMesh mesh;
    const double h = side / 2;
    // Each face: its outward normal n and two in-face directions u, v with u x v = n.
    struct Face {
        Vec3 n, u, v;
    };
    // The order of u and v sets the winding: swapping them in one entry would turn that face
    // inward.
    const Face faces[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                          {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                          {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    for (auto const& f : faces) {
        // Faces share no vertices, so each starts its own block; with 3 divisions a block is 4 * 4
        // = 16 vertices, and the bases are 0, 16, 32 and so on.
        const auto base = uint32_t(mesh.positions.size());
        for (int i = 0; i <= divisions; ++i)
            for (int j = 0; j <= divisions; ++j) {
                // Both run from -h to h. Side 100 in 3 divisions gives -50, -16.7, 16.7 and 50.
                const double s = -h + side * i / divisions, t = -h + side * j / divisions;
                mesh.positions.push_back({centre.x + f.n.x * h + f.u.x * s + f.v.x * t,
                                          centre.y + f.n.y * h + f.u.y * s + f.v.y * t,
                                          centre.z + f.n.z * h + f.u.z * s + f.v.z * t});
            }
        const auto at = [&](int i, int j) { return base + uint32_t(i * (divisions + 1) + j); };
        // Steps along u, then v, so each cell's two triangles run counter-clockwise around n.
        // Three divisions give 9 cells and 18 triangles per face.
        for (int i = 0; i < divisions; ++i)
            for (int j = 0; j < divisions; ++j)
                mesh.indices.insert(mesh.indices.end(),
                                    {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
    return mesh;
}

}  // namespace gizmomeshes
