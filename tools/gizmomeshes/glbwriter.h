// Writes a handle mesh as binary glTF: one triangle primitive per coloured part,
// float positions, the colour as the part's material, 16- or 32-bit indices.
#pragma once

#include "shapes.h"

#include <array>
#include <string>
#include <vector>

namespace gizmomeshes {

using Color = std::array<double, 4>;

struct ColoredPart {
    TriangleMesh mesh;
    Color color;
};

// False when the file could not be written.
bool writeGlb(std::string const& path, std::vector<ColoredPart> const& parts);

}  // namespace gizmomeshes
