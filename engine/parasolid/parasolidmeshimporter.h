// The kernel's work on meshes: building and repairing meshes from file triangles,
// turning a mesh element into faceted solid bodies, and guessing the length unit
// of a mesh file from its size.
#pragma once

#include "engine/basetriangle.h"
#include "engine/base/simd.h"
#include "engine/importrefusal.h"
#include "engine/units.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zp {

class MeshElement;
class ParasolidBodyElement;

// The triangles of each repaired piece of a mesh file, in metres; corrupt when the
// file itself could not be read (as opposed to holding nothing usable).
struct MeshFileSolids {
    std::vector<std::vector<BaseTriangle<float3>>> solids;
    bool corrupt = false;
    // Facets with a corner that is not a finite number, left out of the solids.
    int droppedFacets = 0;
    // Read whole, but refused for what it holds or for want of room.
    std::optional<ImportRefusal> refusal;
};

namespace ParasolidMeshImporter {

// Reads an STL file, scales it to metres, passes the triangles through a private
// intermediate file to the kernel's mesh repair, and returns the pieces. The file lies
// in a folder of its own made in temporaryFolder (the system's when empty) and held
// while it is in use, so that what a kill leaves goes at the next start. A file of
// holes is refused as damaged, and one whose work file outgrows the free space
// (availableBytes, else the folder's) as too large.
MeshFileSolids readStlFileSolids(std::string const& path, UnitLength unit, std::string const& temporaryFolder,
                                 std::optional<uint64_t> availableBytes = std::nullopt);
// The pieces of an intermediate file: per corner x, y, z in metres and a 0 (float64 each).
std::vector<std::vector<BaseTriangle<float3>>> meshSolidsFromBinaryMeshFile(std::string const& path);
// The repaired pieces of a triangle list as kernel meshes; the caller deletes them.
std::vector<int> repairedKernelMeshes(std::vector<BaseTriangle<float3>> const& triangles);

// Faceted solid bodies named after the mesh, split into faces along the borders of its
// smooth regions; none when the kernel refuses the mesh. Pieces of the mesh that give
// no solid (open ones) are counted in `piecesLeftOut` when given. The caller holds the
// document lock.
std::vector<std::shared_ptr<ParasolidBodyElement>> convertMeshToBody(std::shared_ptr<MeshElement> const& mesh,
                                                                     int* piecesLeftOut = nullptr);
// Imprints the perimeters of the mesh's smooth regions (facets joined across fins
// that turn by at most a degree) on the body made from it; failures are logged.
void imprintSmoothRegionBoundaries(int mesh, int body);

UnitLength guessUnitFromFile(std::string const& path);
UnitLength guessUnitFromObjFile(std::string const& path);

}  // namespace ParasolidMeshImporter
}  // namespace zp
