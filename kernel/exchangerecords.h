// Records of meshes, assemblies and instances inside the layer, and their removal.
#pragma once

#include "kernel/edit.h"
#include "kernel/records.h"

#include <array>
#include <memory>
#include <vector>

namespace mk {

struct MeshNeighbours;

struct MeshData {
    std::vector<std::array<double, 3>> positions;  // millimetres
    std::vector<std::array<int, 3>> facets;        // indices into positions
    // Facets across each fin, found when first asked (meshregions.h); the data never
    // changes once the mesh is published.
    mutable std::shared_ptr<const MeshNeighbours> neighbours;
    // Per facet, cleared after each use: a region search marks its facets here, so
    // thousands of searches on one mesh do not each clear a mesh-sized array.
    mutable std::vector<char> marks;
    mutable bool marksInUse = false;
};

// A new mesh record with a new tag.
std::shared_ptr<Record> makeMeshRecord(std::shared_ptr<const MeshData> data);
// The mesh of a live mesh tag; fails with the argument's name and number otherwise.
std::shared_ptr<const MeshData> requireMesh(int tag, const char* argument, int number);

// New assembly and instance records (the instance is listed in its assembly).
int putAssembly(Edit& edit);
int putInstance(Edit& edit, int assembly, int part, int transf);

// Removes a mesh, an assembly with its instances, or an instance from its assembly.
void eraseExchangeEntity(Edit& edit, int tag);

}  // namespace mk
