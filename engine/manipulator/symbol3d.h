// A manipulator mesh read from a binary glTF resource, shared unchanged by every
// handle that draws it, and the process-wide cache that reads each file once.
#pragma once

#include "engine/base/simd.h"
#include "engine/drawablegeometry.h"

#include <memory>
#include <string>
#include <vector>

namespace zp {

// Triangles in mesh units (750 units are 100 pixels at 100 dots per inch).
struct Symbol3D {
    std::shared_ptr<std::vector<OverlappedMeshTriangle>> triangles =
        std::make_shared<std::vector<OverlappedMeshTriangle>>();
};

// The mesh "<resourcePath>/<name>.glb" with offset.x added to every x and offset.y
// to every z. Cached by name and offset; a file that cannot be used, or that holds no
// usable triangle, gives an empty, uncached symbol (and a message), so the next
// request tries again. Main thread only.
std::shared_ptr<Symbol3D> loadGizmoSymbol3D(std::string const& name, float2 offset);

}  // namespace zp
