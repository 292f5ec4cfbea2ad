/*
 * Turns separate triangles into indexed ones, face by face, and can expand them into flat records
 * again. The calls run beginFace, addTriangle for each triangle, endFace and at last finish;
 * beginFace and finish close a face left open. Each face starts with an empty hash table, so
 * vertices are merged within a face but not across faces, and a face's vertices and corners stay
 * contiguous.
 */
#include "engine/facemesh.h"

#include "engine/drawablegeometry.h"

#include <cstring>

namespace zp {

std::size_t FaceMesh::allocatedBytes() const {
    return sizeof(FaceMesh) + positions.capacity() * sizeof(PackedFloat3) + normals.capacity() * sizeof(PackedFloat3) +
           corners.capacity() * sizeof(uint32_t) + faces.capacity() * sizeof(Face);
}

MeshElementTriangle FaceMesh::triangle(Face const& face, std::size_t c) const {
    uint32_t const a = corners[c], b = corners[c + 1], d = corners[c + 2];
    return {positions[a], normals[a], positions[b], normals[b], positions[d], normals[d], color, face.id};
}

void FaceMesh::appendTriangles(std::vector<MeshElementTriangle>& out) const {
    out.reserve(out.size() + triangleCount());
    for (Face const& face : faces)
        for (std::size_t c = face.firstCorner; c < std::size_t(face.firstCorner) + face.cornerCount; c += 3)
            out.push_back(triangle(face, c));
}

FaceMeshBuilder::FaceMeshBuilder(float4 color) { mesh->color = color; }

void FaceMeshBuilder::beginFace(ZephanId id, std::size_t triangles) {
    if (inFace) endFace();
    inFace = true;
    mesh->faces.push_back({id, uint32_t(mesh->corners.size()), 0, uint32_t(mesh->positions.size()), 0});
    mesh->corners.reserve(mesh->corners.size() + 3 * triangles);
    // A power of two, so that mask can replace a modulo. With at most three vertices a triangle
    // the table stays at most half full: 10 triangles ask for 60 and get 64 slots for up to 30
    // vertices. It does not grow later, so triangles must cover all that will be added.
    std::size_t size = 16;
    while (size < triangles * 6) size <<= 1;
    numbers.assign(size, 0);
    mask = size - 1;
}

uint32_t FaceMeshBuilder::vertex(float3 p, float3 n) {
    PackedFloat3 const position(p), normal(n);
    uint32_t words[6];
    std::memcpy(words, &position, 12);
    std::memcpy(words + 3, &normal, 12);
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (uint32_t w : words) h = (h ^ w) * 0xff51afd7ed558ccdull;
    // Multiplying carries bits only upwards, so the high ones are folded down before mask keeps
    // the low ones.
    std::size_t at = std::size_t(h ^ (h >> 29)) & mask;
    while (uint32_t const held = numbers[at]) {
        if (mesh->positions[held - 1] == position && mesh->normals[held - 1] == normal) return held - 1;
        at = (at + 1) & mask;
    }
    mesh->positions.push_back(position);
    mesh->normals.push_back(normal);
    numbers[at] = uint32_t(mesh->positions.size());
    return uint32_t(mesh->positions.size() - 1);
}

void FaceMeshBuilder::addTriangle(float3 p0, float3 n0, float3 p1, float3 n1, float3 p2, float3 n2) {
    mesh->corners.push_back(vertex(p0, n0));
    mesh->corners.push_back(vertex(p1, n1));
    mesh->corners.push_back(vertex(p2, n2));
}

void FaceMeshBuilder::endFace() {
    if (!inFace) return;
    inFace = false;
    FaceMesh::Face& face = mesh->faces.back();
    face.cornerCount = uint32_t(mesh->corners.size()) - face.firstCorner;
    face.vertexCount = uint32_t(mesh->positions.size()) - face.firstVertex;
    // Vertices come only with corners, so an empty face leaves nothing else to undo.
    if (face.cornerCount == 0) mesh->faces.pop_back();
}

SharedFaceMesh FaceMeshBuilder::finish() {
    endFace();
    numbers = {};
    if (mesh->corners.empty()) return nullptr;
    mesh->positions.shrink_to_fit();
    mesh->normals.shrink_to_fit();
    mesh->corners.shrink_to_fit();
    mesh->faces.shrink_to_fit();
    // Moves the mesh out, so the builder can neither change what drawings share nor be used again.
    return std::move(mesh);
}

}  // namespace zp
