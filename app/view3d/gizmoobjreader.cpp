// OBJ reading for the gizmo through tinyobjloader, triangulating polygons.
#include "app/view3d/gizmoobjreader.h"

#include <tiny_obj_loader.h>

namespace view3d {

// Loads an OBJ file with triangulation on and expands its indices into plain triangle corners, one
// group per shape. A corner shared by several faces is therefore stored once for each of them. A
// single bad face or position index abandons the whole result, so a caller never gets a partial
// mesh.
std::optional<std::vector<GizmoMeshGroup>> readGizmoObj(std::string const& path) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, path.c_str(), nullptr, true))
        return std::nullopt;

    auto position = [&](int i) {
        auto const k = std::size_t(i) * 3;
        return float3{attrib.vertices[k], attrib.vertices[k + 1], attrib.vertices[k + 2]};
    };
    auto normal = [&](int i) {
        // tinyobjloader marks an absent normal with a negative index; such a corner gets +z
        // instead of failing the read.
        if (i < 0 || std::size_t(i) * 3 + 2 >= attrib.normals.size()) return float3{0, 0, 1};
        auto const k = std::size_t(i) * 3;
        return float3{attrib.normals[k], attrib.normals[k + 1], attrib.normals[k + 2]};
    };

    std::vector<GizmoMeshGroup> groups;
    for (auto const& shape : shapes) {
        GizmoMeshGroup group{shape.name, {}};
        std::size_t offset = 0;
        for (unsigned char corners : shape.mesh.num_face_vertices) {
            if (corners != 3) return std::nullopt;
            for (std::size_t c = 0; c < 3; ++c) {
                auto const& index = shape.mesh.indices[offset + c];
                // The position lambda does no checking, so this has to come first. Index 7 reads
                // elements 21 to 23 and needs at least 24.
                if (index.vertex_index < 0 || std::size_t(index.vertex_index) * 3 + 2 >= attrib.vertices.size())
                    return std::nullopt;
                group.vertices.push_back(
                    {position(index.vertex_index), normal(index.normal_index), zp::ZephanId(255, 65535, 65535)});
            }
            offset += 3;
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

}  // namespace view3d
