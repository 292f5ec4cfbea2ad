// Reader of the view's orientation-gizmo mesh: an OBJ file of named groups,
// handed to the view as plain vertices, three per triangle.
#pragma once

#include "engine/base/simd.h"
#include "engine/zephanid.h"

#include <string>
#include <vector>

namespace zp {

// Drawings that belong to no element (gizmos, handles) carry this id.
inline constexpr ZephanId kGizmoZephanId{uint8_t(255), 65535, 65535};

struct MeshElementVertex {
    float3 position;
    float3 normal{0, 0, 1};  // when the face gives none
    float4 color{1, 1, 1, 1};
    ZephanId zephanId = kGizmoZephanId;
};

struct MeshElementVertexGroup {
    std::string name;
    std::vector<MeshElementVertex> vertices;  // three per triangle, in face order
};

// The file's groups in file order; empty when the file cannot be read. Faces are
// triangulated; a face that still is no triangle, or that names a missing vertex,
// is skipped with a message.
std::vector<MeshElementVertexGroup> loadGizmoMeshDefinition(std::string const& path);

}  // namespace zp
