// Closed triangle solids for handle meshes: every triangle counter-clockwise seen
// from outside, subdivided finely enough that any point lies near an edge.
#pragma once

#include <cstdint>
#include <vector>

namespace gizmomeshes {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

struct TriangleMesh {
    std::vector<Vec3> positions;
    std::vector<uint32_t> indices;

    void append(TriangleMesh const& other);
};

// Which world axis a solid of revolution runs along.
enum class Axis { X, Y, Z };

// A tube from z0 to z1 around the axis, closed by a disc at each end that is asked for.
TriangleMesh cylinder(double radius, double z0, double z1, int sides, int lengthSegments, bool capStart,
                      bool capEnd, Axis axis = Axis::Z);
// A cone with its base disc at zBase and its tip at zTip (either may be the larger).
TriangleMesh cone(double baseRadius, double zBase, double zTip, int sides, int rings, Axis axis = Axis::Z);
TriangleMesh sphere(Vec3 centre, double radius, int slices, int stacks);
// A ring around the y axis, lying in the x-z plane.
TriangleMesh torus(double majorRadius, double minorRadius, int majorSegments, int minorSegments);
// An axis-aligned box, each face cut into divisions x divisions cells.
TriangleMesh box(Vec3 centre, double side, int divisions);

}  // namespace gizmomeshes
