/*
 * Builds kernel meshes from loose triangles, has the kernel repair them, and returns the pieces as
 * triangle lists or as faceted solid bodies. An STL file is scaled to metres into a work file and
 * read back as corner positions, while a mesh element supplies its triangles from memory; both
 * routes meet in repairedMeshes(). Kernel meshes and curves are bare integer tags, so scope guards
 * delete the temporary ones on every way out, after the last use of them. The unit guesses stand
 * apart and look only at the file.
 */
#include "engine/parasolid/parasolidmeshimporter.h"

#include "engine/base/heldfolder.h"
#include "engine/base/log.h"
#include "engine/base/scopeguard.h"
#include "engine/parasolid/exportoptions.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/meshworkfile.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidnames.h"
#include "engine/parasolid/stlio.h"
#include "engine/parasolid/tempfile.h"
#include "kernel/pkexchange.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

namespace zp::ParasolidMeshImporter {

namespace {

using Position = std::array<double, 3>;

// Borrows the position list; the list must stay alive and unchanged until the kernel call that
// reads it has returned.
struct FacetSource {
    std::vector<Position> const* positions;
};

// Hands the kernel the whole list as one block and reports the source as finished in the same
// call. Each run of three positions is one triangle. The narrowing to int relies on the size check
// made in repairedMeshes().
int handOverAll(void* context, pkx::FacetBlock* block) {
    auto const& positions = *static_cast<FacetSource*>(context)->positions;
    block->kind = pkx::token::facet_block_positions;
    block->n_positions = int(positions.size());
    // A std::array of three doubles is laid out like double[3], so the vector's storage can be
    // read as consecutive points without a copy.
    block->positions = reinterpret_cast<const double(*)[3]>(positions.data());
    return pkx::token::facet_source_done;
}

// The blocks point into the caller's list, which outlives the call.
void releaseBlock(pkx::FacetBlock*) {}

void deleteMeshes(std::vector<int> const& meshes) {
    if (!meshes.empty() && PK_ENTITY_delete(int(meshes.size()), meshes.data()) != 0)
        parasolid::logError(__FILE__, __LINE__);
}

std::vector<int> repairedMeshes(std::vector<Position> const& positions) {
    // The kernel counts positions in an int.
    if (positions.size() > size_t(std::numeric_limits<int>::max())) return {};
    // Both the source and the positions it points to outlive the creation call below, which reads
    // them through handOverAll().
    FacetSource source{&positions};
    pkx::MeshCreateOptions create;
    create.release = releaseBlock;
    int mesh = 0;
    if (PK_MESH_create_from_facets(&create, handOverAll, &source, &mesh) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return {};
    }
    // Set up only once the mesh exists, so a failed creation has nothing to delete. The unrepaired
    // mesh goes on every later exit; only the repaired ones are returned, and the caller has to
    // delete them.
    ScopeGuard dropSource([&] { deleteMeshes({mesh}); });
    pkx::MeshFixOptions fix;
    int n = 0;
    int* meshes = nullptr;
    if (PK_MESH_fix_defects(mesh, &fix, &n, &meshes) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return {};
    }
    ScopeGuard release([&] { PK_MEMORY_free(meshes); });
    // The tags are copied into the vector before the guard frees the kernel's array.
    return std::vector<int>(meshes, meshes + n);
}

// Visitor for one facet: narrows its corners to float and appends them to the list passed as
// context. A facet that cannot be read is logged and left out, and the visit goes on.
int collectFacet(pkx::MFacet facet, void* context) {
    auto& triangles = *static_cast<std::vector<BaseTriangle<float3>>*>(context);
    double p[3][3];
    if (PK_MFACET_ask_positions(facet, p) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return pkx::token::visit_continue;
    }
    BaseTriangle<float3> t;
    for (int k = 0; k < 3; ++k) t.corners[size_t(k)] = {float(p[k][0]), float(p[k][1]), float(p[k][2])};
    triangles.push_back(t);
    return pkx::token::visit_continue;
}

// A mesh that cannot be counted or visited is skipped whole, so the result can be shorter than the
// input and its indexes need not match those of the meshes.
std::vector<std::vector<BaseTriangle<float3>>> trianglesOf(std::vector<int> const& meshes) {
    std::vector<std::vector<BaseTriangle<float3>>> solids;
    for (int mesh : meshes) {
        int n = 0;
        if (PK_MESH_ask_n_mfacets(mesh, &n) != 0) {
            parasolid::logError(__FILE__, __LINE__);
            continue;
        }
        std::vector<BaseTriangle<float3>> triangles;
        triangles.reserve(size_t(n));
        if (PK_MESH_do_for_all_mfacets(mesh, collectFacet, &triangles) != 0) {
            parasolid::logError(__FILE__, __LINE__);
            continue;
        }
        solids.push_back(std::move(triangles));
    }
    return solids;
}

std::string lowerExtension(std::string const& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes;
    // hence the unsigned char parameter. "Part.OBJ" gives ".obj".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

}  // namespace

MeshFileSolids readStlFileSolids(std::string const& path, UnitLength unit, std::string const& temporaryFolder,
                                 std::optional<uint64_t> availableBytes) {
    MeshFileSolids result;
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    const std::filesystem::path parent =
        temporaryFolder.empty() ? std::filesystem::temp_directory_path(error) : std::filesystem::path(temporaryFolder);
    // Declared before the temporary file so that it is destroyed after it: the folder is still
    // held while the file inside it is let go.
    const std::optional<HeldFolder> held = error ? std::nullopt : HeldFolder::make(parent);
    if (!in || !held) {
        result.corrupt = true;
        return result;
    }
    TempFile intermediate(held->path(), "meshimport-");
    if (!intermediate.created()) {
        result.corrupt = true;
        return result;
    }
    MeshWorkFile work(intermediate.path, availableBytes);
    const double factor = metresPerUnit(unit);
    // The largest finite float. Clamping to it first matters because converting a double outside
    // the range of float is undefined.
    constexpr double largest = 3.4028234663852886e38;
    const int read = stlio::readStlFile(in, [&](stlio::Triangle const& t) {
        double record[3][4];
        for (int c = 0; c < 3; ++c) {
            const double v[3] = {t.corners[c].x, t.corners[c].y, t.corners[c].z};
            for (int k = 0; k < 3; ++k) {
                // NaN passes a clamp: a triangle with a non-finite corner is dropped, and counted.
                if (!std::isfinite(v[k])) {
                    ++result.droppedFacets;
                    // Leaves the callback at the first bad corner, so a triangle with several of
                    // them is counted once and no partly filled record is passed on.
                    return work.add(t, nullptr, sizeof record);
                }
                // Scales to metres and rounds to float precision, though the value is stored as a
                // double. A coordinate of 25.4 in a millimetre file becomes about 0.0254.
                record[c][k] = double(float(std::clamp(v[k] * factor, -largest, largest)));
            }
            // Pads each corner to four doubles, 32 bytes, or 96 per triangle.
            // meshSolidsFromBinaryMeshFile() reads in steps of the same size, so the two layouts
            // must change together.
            record[c][3] = 0;
        }
        work.add(t, record, sizeof record);
    });
    // The work file is closed before it is read back. Its result is kept rather than acted on at
    // once, because an unreadable source and then a damaged one take precedence over a failed
    // write.
    const bool written = work.close();
    if (read != 0) {
        result.corrupt = true;
        return result;
    }
    if (work.mostlyHoles()) {
        result.refusal = ImportRefusal{ImportRefusal::Reason::Damaged};
        return result;
    }
    if (!written) {
        result.refusal = ImportRefusal{ImportRefusal::Reason::TooLarge};
        return result;
    }
    // The kernel work happens while the temporary file and its folder are still in scope; both
    // must last until this call returns.
    result.solids = meshSolidsFromBinaryMeshFile(intermediate.path.string());
    return result;
}

// Reads one corner per record and ignores the fourth number. An incomplete record at the end stops
// the loop and is dropped. The kernel meshes exist only inside this function: their triangles are
// copied out before the guard deletes them.
std::vector<std::vector<BaseTriangle<float3>>> meshSolidsFromBinaryMeshFile(std::string const& path) {
    std::vector<Position> positions;
    std::ifstream in(path, std::ios::binary);
    double record[4];
    while (in.read(reinterpret_cast<char*>(record), sizeof record)) positions.push_back({record[0], record[1], record[2]});
    const std::vector<int> meshes = repairedMeshes(positions);
    positions = {};
    ScopeGuard drop([&] { deleteMeshes(meshes); });
    return trianglesOf(meshes);
}

// Flattens the triangles to three positions each, in corner order, which is the grouping that
// handOverAll() passes on.
std::vector<int> repairedKernelMeshes(std::vector<BaseTriangle<float3>> const& triangles) {
    std::vector<Position> positions;
    positions.reserve(triangles.size() * 3);
    for (auto const& t : triangles)
        for (float3 p : t.corners) positions.push_back({p.x, p.y, p.z});
    return repairedMeshes(positions);
}

namespace {

// Facets already placed in a region, so each region is grown once.
struct RegionGrowth {
    int mesh = 0;
    // One flag per facet, looked up by the facet's index; it must be sized to the mesh before the
    // visit starts.
    std::vector<char> placed;
    std::vector<int> perimeters;  // kept polylines
};

int acrossSmoothFins(pkx::MFin fin, void* /*context*/, int* answer) {
    pkx::SharpOptions sharpness;
    sharpness.flag = true;
    // One degree in radians: the limit that separates a smooth fin from a sharp one.
    sharpness.angle = 0.017453292519943295;
    bool sharp = false;
    if (PK_MFIN_is_sharp(fin, &sharpness, &sharp) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return pkx::token::visit_continue;
    }
    if (sharp) {
        *answer = 0;
        return pkx::token::visit_continue;
    }
    // The facet across joins the region and is marked placed from the region's facets afterwards.
    *answer = 1;
    return pkx::token::visit_continue;
}

// Visitor that starts a region at each facet not yet placed. The kernel spreads from that facet
// across the fins accepted by acrossSmoothFins() and returns the region's outline and its facets,
// which are then marked. On a cube of 12 facets the first facet seen on each side also claims the
// one across the diagonal, so 6 searches are made instead of 12.
int growRegionFrom(pkx::MFacet facet, void* context) {
    auto& growth = *static_cast<RegionGrowth*>(context);
    if (facet.index < 0 || size_t(facet.index) >= growth.placed.size() || growth.placed[size_t(facet.index)])
        return pkx::token::visit_continue;
    // Marked before the search, so if the search fails only this facet is given up; another facet
    // of the same region can still start one.
    growth.placed[size_t(facet.index)] = 1;
    pkx::FindPerimetersOptions options;
    options.version = 4;
    options.flag = true;
    options.mode = pkx::token::perimeters_mode;
    options.filter = acrossSmoothFins;
    options.context = &growth;
    options.token_1 = pkx::token::perimeters_token_1;
    options.token_2 = pkx::token::perimeters_token_2;
    options.count = 1;
    pkx::PerimeterResults results;
    if (PK_MFACET_find_perimeters(1, &facet, &options, &results) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return pkx::token::visit_continue;
    }
    // Releases the result arrays only. The kept perimeter curves live on under their tags in
    // growth.perimeters until the imprint is over.
    ScopeGuard release([&] { PK_MFACET_perimeters_r_f(&results); });
    for (int i = 0; i < results.n_perimeters; ++i) {
        pkx::PlineSf sf;
        // The query serves as a test that the perimeter is a polyline. The positions it returns
        // are not needed and are freed at once; a perimeter that fails the test is deleted here
        // because nothing else would keep its tag.
        if (PK_PLINE_ask(results.perimeters[i], &sf) == 0) {
            PK_MEMORY_free(sf.positions);
            growth.perimeters.push_back(results.perimeters[i]);
        } else if (PK_ENTITY_delete(1, &results.perimeters[i]) != 0) {
            parasolid::logError(__FILE__, __LINE__);
        }
    }
    // A negative index turns into a huge value when cast to size_t, so the single bound test
    // rejects it too.
    for (int i = 0; i < results.n_facets; ++i)
        if (size_t(results.facets[i].index) < growth.placed.size()) growth.placed[size_t(results.facets[i].index)] = 1;
    return pkx::token::visit_continue;
}

}  // namespace

// Works in three steps: grow the regions over all facets to collect their perimeters, look up the
// parameter interval of each curve, then imprint them together. A failure is logged and ends the
// work early, leaving the body to the caller.
void imprintSmoothRegionBoundaries(int mesh, int body) {
    RegionGrowth growth;
    growth.mesh = mesh;
    int n = 0;
    if (PK_MESH_ask_n_mfacets(mesh, &n) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return;
    }
    // Has to precede the visit, because growRegionFrom() ignores a facet whose index lies outside
    // this list. Zero means not placed yet.
    growth.placed.assign(size_t(std::max(n, 0)), 0);
    // The perimeters are this call's own curves: gone once imprinted.
    ScopeGuard dropCurves([&] {
        // Runs on the early returns as well, and takes every kept perimeter, including those left
        // out of the imprint for want of an interval.
        if (!growth.perimeters.empty() && PK_ENTITY_delete(int(growth.perimeters.size()), growth.perimeters.data()) != 0)
            parasolid::logError(__FILE__, __LINE__);
    });
    if (PK_MESH_do_for_all_mfacets(mesh, growRegionFrom, &growth) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return;
    }
    // Parallel lists: entry i of one belongs to entry i of the other. A curve without an interval
    // is therefore left out of both.
    std::vector<int> curves;
    std::vector<PK_INTERVAL_s> intervals;
    for (int curve : growth.perimeters) {
        PK_INTERVAL_s interval;
        if (PK_CURVE_ask_interval(curve, &interval) != 0) continue;
        curves.push_back(curve);
        intervals.push_back(interval);
    }
    int nFaces = 0;
    int* faces = nullptr;
    if (PK_BODY_ask_faces(body, &nFaces, &faces) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return;
    }
    ScopeGuard releaseFaces([&] { PK_MEMORY_free(faces); });
    if (nFaces == 0) return;
    pkx::ImprintOptions options;
    pkx::TrackResults tracking;
    if (PK_FACE_imprint_curves_2(faces[0], int(curves.size()), curves.data(), intervals.data(), &options, &tracking) != 0)
        parasolid::logError(__FILE__, __LINE__);
    // Released whether or not the imprint succeeded.
    PK_ENTITY_track_r_f(&tracking);
}

// Repairs the mesh into pieces and makes solids from each piece separately, so one that the kernel
// refuses is counted and skipped without losing the others. A piece may yield several bodies, and
// all of them get the mesh's name.
std::vector<std::shared_ptr<ParasolidBodyElement>> convertMeshToBody(std::shared_ptr<MeshElement> const& mesh,
                                                                     int* piecesLeftOut) {
    std::vector<std::shared_ptr<ParasolidBodyElement>> bodies;
    // Set before the null checks, so the caller reads 0 and not an old count when there is no
    // mesh.
    if (piecesLeftOut) *piecesLeftOut = 0;
    if (!mesh || !mesh->triangles) return bodies;
    const std::vector<int> meshes = repairedKernelMeshes(*mesh->triangles);
    ScopeGuard drop([&] { deleteMeshes(meshes); });
    for (int piece : meshes) {
        pkx::MeshBodyOptions options;
        options.version = 1;
        options.tolerance = 1e-11;
        options.flag = false;
        options.body_type = pkx::token::body_type_solid;
        int n = 0;
        int* made = nullptr;
        if (PK_MESH_make_bodies(piece, &options, &n, &made) != 0) {
            parasolid::logError(__FILE__, __LINE__);
            if (piecesLeftOut) ++*piecesLeftOut;
            continue;
        }
        ScopeGuard release([&] { PK_MEMORY_free(made); });
        for (int i = 0; i < n; ++i) {
            // Needs the mesh piece as well as the body, so the pieces are deleted only after the
            // whole loop. The boundaries are imprinted before the body is checked and wrapped in
            // its element.
            imprintSmoothRegionBoundaries(piece, made[i]);
            parasolid::dumpEntity(made[i]);
            pkx::CheckOptions check;
            check.max_faults = 10;
            int nFaults = 0;
            pkx::Fault* faults = nullptr;
            if (PK_BODY_check(made[i], &check, &nFaults, &faults) != 0) parasolid::logError(__FILE__, __LINE__);
            PK_MEMORY_free(faults);
            auto element = std::make_shared<ParasolidBodyElement>(made[i]);
            element->setName(mesh->name());
            bodies.push_back(element);
        }
    }
    return bodies;
}

// Measures the box around the vertices that faces refer to, so a stray vertex no face uses does
// not affect the guess. A file that cannot be parsed counts as millimetres.
UnitLength guessUnitFromObjFile(std::string const& path) {
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(path)) {
        if (!reader.Error().empty()) ::zp::logLine(::zp::LogLayer::engine, "TinyObjReader: " + reader.Error());
        return UnitLength::Millimeter;
    }
    if (!reader.Warning().empty()) ::zp::logLine(::zp::LogLayer::engine, "TinyObjReader: " + reader.Warning());
    auto const& vertices = reader.GetAttrib().vertices;
    float low[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max()};
    float high[3] = {-low[0], -low[1], -low[2]};
    for (auto const& shape : reader.GetShapes())
        for (auto const& index : shape.mesh.indices) {
            // Skips indexes that are negative or point past the vertex array; each vertex takes
            // three consecutive floats, so the last one is tested.
            if (index.vertex_index < 0 || size_t(3 * index.vertex_index + 2) >= vertices.size()) continue;
            for (int k = 0; k < 3; ++k) {
                const float v = vertices[size_t(3 * index.vertex_index + k)];
                low[k] = std::min(low[k], v);
                high[k] = std::max(high[k], v);
            }
        }
    const float extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    // Decided by the longest side of the box: 0.25 is taken as metres, 80 as millimetres, and
    // exactly 1 as millimetres.
    return extent < 1 ? UnitLength::Meter : UnitLength::Millimeter;
}

// The extension alone picks the parser, and everything other than .obj is read as STL. A file that
// does not open counts as millimetres.
UnitLength guessUnitFromFile(std::string const& path) {
    if (lowerExtension(path) == ".obj") return guessUnitFromObjFile(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) return UnitLength::Millimeter;
    return stlio::guessUnitFromStlFile(in);
}

}  // namespace zp::ParasolidMeshImporter
