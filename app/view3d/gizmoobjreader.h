// Reads the axis gizmo's OBJ mesh into named groups of triangle vertices.
#pragma once

#include "app/view3d/vertexbufferstore.h"

#include <optional>
#include <string>
#include <vector>

namespace view3d {

// One group per OBJ object or group, in file order; none when the file cannot
// be read or holds a face that is not a triangle after triangulation.
std::optional<std::vector<GizmoMeshGroup>> readGizmoObj(std::string const& path);

}  // namespace view3d
