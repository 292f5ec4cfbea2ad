// OBJ reading for the orientation gizmo: one vertex group per OBJ group, with
// every index checked against the arrays the reader filled.
#include "engine/manipulator/gizmomeshmanager.h"

#include "engine/base/log.h"

#include <tiny_obj_loader.h>

#include <cstddef>

namespace zp {

namespace {

// Index 2 needs values 6 to 8, so nine values must be there. The sign is tested before the cast,
// which would turn the -1 of an absent index into a huge number.
bool hasTriple(std::vector<tinyobj::real_t> const& values, int index) {
    return index >= 0 && std::size_t(index) * 3 + 2 < values.size();
}

// Does no check of its own: call it only after hasTriple has accepted the same array and index.
float3 triple(std::vector<tinyobj::real_t> const& values, int index) {
    const std::size_t i = std::size_t(index) * 3;
    return {float(values[i]), float(values[i + 1]), float(values[i + 2])};
}

}  // namespace

std::vector<MeshElementVertexGroup> loadGizmoMeshDefinition(std::string const& path) {
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.triangulation_method = "simple";
    config.vertex_color = true;
    config.mtl_search_path = "./";

    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(path, config)) return {};

    auto const& attrib = reader.GetAttrib();
    std::vector<MeshElementVertexGroup> groups;
    for (auto const& shape : reader.GetShapes()) {
        MeshElementVertexGroup group{shape.name, {}};
        auto const& mesh = shape.mesh;
        // The corners of all faces lie back to back in mesh.indices; offset is where the current
        // face's corners start.
        std::size_t offset = 0;
        std::size_t skipped = 0;
        for (const auto faceSize : mesh.num_face_vertices) {
            const std::size_t count = faceSize;
            const std::size_t end = offset + count;
            // All three corners are checked before one is appended, so a group never ends up with
            // part of a triangle and its vertex count stays a multiple of three.
            bool usable = count == 3 && end <= mesh.indices.size();
            for (std::size_t i = offset; usable && i < end; ++i)
                usable = hasTriple(attrib.vertices, mesh.indices[i].vertex_index);
            if (usable) {
                for (std::size_t i = offset; i < end; ++i) {
                    auto const& corner = mesh.indices[i];
                    MeshElementVertex vertex;
                    vertex.position = triple(attrib.vertices, corner.vertex_index);
                    // A missing normal does not cost the face: the vertex keeps its default of 0,
                    // 0, 1.
                    if (hasTriple(attrib.normals, corner.normal_index))
                        vertex.normal = triple(attrib.normals, corner.normal_index);
                    // Colours have no index of their own in a face; they run parallel to the
                    // positions, hence vertex_index again.
                    if (hasTriple(attrib.colors, corner.vertex_index))
                        vertex.color = float4(triple(attrib.colors, corner.vertex_index), 1.0f);
                    group.vertices.push_back(vertex);
                }
            } else {
                ++skipped;
            }
            // Skipped faces move the offset too, or later faces would read the wrong corners:
            // sizes 3, 2, 3 start at 0, 3 and 5.
            offset = end;
        }
        if (skipped > 0)
            ::zp::logLine(::zp::LogLayer::engine, path + ": skipped " + std::to_string(skipped) + " faces of group " +
                                                      shape.name + " that are no triangles or name missing vertices");
        // A group is kept even when all its faces were skipped, so its name still appears in the
        // result.
        groups.push_back(std::move(group));
    }
    return groups;
}

}  // namespace zp
