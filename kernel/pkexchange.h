// Kernel functions for file exchange: meshes (built from facet blocks, repaired,
// visited and made into faceted solids) and assemblies with their instances, as
// STEP files bring them. Positions are metres, like the rest of the interface.
#pragma once

#include "kernel/pk.h"

namespace pkx {

namespace cls {
constexpr int mesh = 9111;
constexpr int instance = 9112;
constexpr int pline = 100007;  // a mesh perimeter: a chain of straight segments
}  // namespace cls

namespace token {
constexpr int mesh_create = 26500;
constexpr int facet_block_positions = 100755;  // every three positions one facet
constexpr int facet_source_more = 100261;
constexpr int facet_source_done = 100262;
constexpr int visit_continue = 100260;
constexpr int body_type_solid = 5601;
constexpr int perimeters_mode = 26240;
constexpr int perimeters_token_1 = 100016;
constexpr int perimeters_token_2 = 25211;
}  // namespace token

// One block handed over by a facet source: positions in metres, three per facet.
struct FacetBlock {
    int kind = token::facet_block_positions;
    int n_positions = 0;
    const double (*positions)[3] = nullptr;
};
// Fills the block and answers facet_source_more or facet_source_done (the block
// given with "done" is still read; leave it empty when nothing is left).
using FacetSourceFn = int (*)(void* context, FacetBlock* block);
using FacetBlockReleaseFn = void (*)(FacetBlock* block);

struct MeshCreateOptions {
    int version = 2;
    int token = token::mesh_create;
    FacetBlockReleaseFn release = nullptr;  // called once for every block received
};

struct MeshFixOptions {
    int version = 2;
    double tolerance = 1e-8;  // positions closer than this are one position
};

struct MFacet {
    int mesh = 0;
    int index = 0;  // 0-based, in the mesh's facet order
};
// Answers visit_continue to go on; anything else stops the visit.
using MFacetVisitFn = int (*)(MFacet facet, void* context);

// The use of a facet's side by the facet: side k runs from its corner k to corner k + 1.
struct MFin {
    int mesh = 0;
    int facet = 0;
    int side = 0;
};
// Sets `answer` to 1 to let a region grow across the fin (it comes in as 0) and
// returns visit_continue; any other return stops the growth where it is.
using MFinFilterFn = int (*)(MFin fin, void* context, int* answer);

struct FindPerimetersOptions {
    int version = 4;
    bool flag = true;
    int mode = token::perimeters_mode;
    // Without a filter a region grows across every fin that is not sharp by the
    // sharpness question's default angle.
    MFinFilterFn filter = nullptr;
    void* context = nullptr;
    int token_1 = token::perimeters_token_1;
    int token_2 = token::perimeters_token_2;
    int count = 1;
};

// Released with PK_MFACET_perimeters_r_f; the perimeter curves are the caller's.
struct PerimeterResults {
    int n_facets = 0;
    MFacet* facets = nullptr;  // the region's facets, the given ones first
    int n_perimeters = 0;
    int* perimeters = nullptr;  // closed polylines (class pline), one per border loop
};

struct SharpOptions {
    int version = 2;
    bool flag = true;
    double angle = 0.017453292519943295;  // radians between the two facets' normals
};

// The points of a polyline in order, in metres; `positions` released with PK_MEMORY_free.
struct PlineSf {
    int n_positions = 0;
    double (*positions)[3] = nullptr;
};

struct MeshBodyOptions {
    int version = 1;
    double tolerance = 1e-11;
    bool flag = false;
    int body_type = token::body_type_solid;
};

struct InstanceSf {
    int assembly = 0;
    int part = 0;
    int transf = 0;  // 0 for the identity
};

}  // namespace pkx

// --- meshes -------------------------------------------------------------------------
// Calls the source until it answers done; an empty list gives an empty mesh.
int PK_MESH_create_from_facets(const pkx::MeshCreateOptions* options, pkx::FacetSourceFn source, void* context,
                               int* mesh);
// New meshes, one per connected piece, with coincident positions merged, facets that
// have no area, a repeated position or a non-finite one dropped, duplicates removed
// and every piece's facets oriented alike (outwards when the piece is closed). An
// empty mesh gives none; the source mesh stays.
int PK_MESH_fix_defects(int mesh, const pkx::MeshFixOptions* options, int* n, int** meshes);
int PK_MESH_ask_n_mfacets(int mesh, int* n);
int PK_MESH_do_for_all_mfacets(int mesh, pkx::MFacetVisitFn visit, void* context);
int PK_MFACET_ask_positions(pkx::MFacet facet, double positions[3][3]);
// The region grown from the facets across the fins the filter lets through, with the
// region's border loops as new polylines. The facets must share one mesh.
int PK_MFACET_find_perimeters(int n, const pkx::MFacet* facets, const pkx::FindPerimetersOptions* options,
                              pkx::PerimeterResults* results);
// Releases the arrays of the results once; safe on a zeroed record.
int PK_MFACET_perimeters_r_f(pkx::PerimeterResults* results);
// True when the facets on the two sides of the fin turn by more than the angle, and
// on a border, where no facet lies across.
int PK_MFIN_is_sharp(pkx::MFin fin, const pkx::SharpOptions* options, bool* sharp);
// The facet across the fin; an error on a border.
int PK_MFIN_ask_mfacet(pkx::MFin fin, pkx::MFacet* facet);
int PK_PLINE_ask(int pline, pkx::PlineSf* sf);
// Faceted solid bodies of a repaired, closed mesh: one face per smooth region (facets
// joined across fins of at most the sharpness default), on the plane, cylinder, cone
// or sphere that fits the region within the mesh's tolerance, else one planar face
// per set of coplanar facets. Faces share their edges. A mesh that does not close
// into a solid is refused.
int PK_MESH_make_bodies(int mesh, const pkx::MeshBodyOptions* options, int* n, int** bodies);

// --- assemblies ----------------------------------------------------------------------
int PK_ASSEMBLY_ask_instances(int assembly, int* n, int** instances);
// The instanced parts with their transforms (0 for the identity), in instance order.
int PK_ASSEMBLY_ask_parts_transfs(int assembly, int* n, int** parts, int** transfs);
int PK_INSTANCE_ask(int instance, pkx::InstanceSf* sf);
// Instances that place the part; none for a top-level part.
int PK_PART_ask_ref_instances(int part, int* n, int** instances);
// A new transform: `transf` applied first, then `by`.
int PK_TRANSF_transform(int transf, int by, int* result);
// For building assemblies in tests; STEP reads make them the same way.
int PKX_ASSEMBLY_create_empty(int* assembly);
int PKX_INSTANCE_create(int assembly, int part, int transf, int* instance);
