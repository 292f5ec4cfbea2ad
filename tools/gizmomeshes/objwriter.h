// Writes named groups of triangles as OBJ text with a colour on every vertex and
// a flat outward normal per triangle.
#pragma once

#include "glbwriter.h"
#include "shapes.h"

#include <string>
#include <vector>

namespace gizmomeshes {

struct NamedGroup {
    std::string name;
    TriangleMesh mesh;
    Color color;
};

// False when the file could not be written.
bool writeObj(std::string const& path, std::vector<NamedGroup> const& groups);

}  // namespace gizmomeshes
