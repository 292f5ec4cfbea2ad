// The display triangles of a body's faces as the kernel meshes them: a vertex once a
// face (positions and normals of 12 bytes), three vertex numbers a triangle, and the
// corners and id of each face. Immutable once built: drawings share it, and a moved
// or recoloured drawing makes a new one.
#pragma once

#include "engine/base/simd.h"
#include "engine/zephanid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zp {

struct MeshElementTriangle;

// Three floats without the padding of float3.
struct PackedFloat3 {
    float x = 0, y = 0, z = 0;

    PackedFloat3() = default;
    PackedFloat3(float3 v) : x(v.x), y(v.y), z(v.z) {}
    operator float3() const { return {x, y, z}; }
    bool operator==(PackedFloat3 const&) const = default;
};

struct FaceMesh {
    struct Face {
        ZephanId id;
        uint32_t firstCorner = 0;  // into corners, three a triangle
        uint32_t cornerCount = 0;
        uint32_t firstVertex = 0;  // a face's vertices follow each other
        uint32_t vertexCount = 0;
    };

    std::vector<PackedFloat3> positions;
    std::vector<PackedFloat3> normals;
    std::vector<uint32_t> corners;
    std::vector<Face> faces;
    float4 color;

    std::size_t triangleCount() const { return corners.size() / 3; }
    std::size_t allocatedBytes() const;
    // The triangle at corner c (a multiple of three) as a record of the given face.
    MeshElementTriangle triangle(Face const& face, std::size_t c) const;
    // Every triangle as records, faces in order.
    void appendTriangles(std::vector<MeshElementTriangle>& out) const;
};

using SharedFaceMesh = std::shared_ptr<FaceMesh const>;

// Builds a FaceMesh a face at a time from the kernel's facets, merging the corners a
// face repeats (same position and normal).
class FaceMeshBuilder {
public:
    explicit FaceMeshBuilder(float4 color);
    void beginFace(ZephanId id, std::size_t triangles);
    void addTriangle(float3 p0, float3 n0, float3 p1, float3 n1, float3 p2, float3 n2);
    void endFace();
    // None when no triangle was added.
    SharedFaceMesh finish();

private:
    uint32_t vertex(float3 p, float3 n);

    std::shared_ptr<FaceMesh> mesh = std::make_shared<FaceMesh>();
    std::vector<uint32_t> numbers;  // vertex number + 1 by hash of the corner; 0 is free
    std::size_t mask = 0;
    bool inFace = false;
};

}  // namespace zp
