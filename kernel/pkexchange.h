// Kernel functions for file exchange: meshes (built from facet blocks, repaired,
// visited and made into faceted solids) and assemblies with their instances, as
// STEP files bring them. Positions are metres, like the rest of the interface.
#pragma once

#include "kernel/pk.h"

namespace pkx {

namespace cls {
constexpr int mesh = 9111;
constexpr int instance = 9112;
}  // namespace cls

namespace token {
constexpr int mesh_create = 26500;
constexpr int facet_block_positions = 100755;  // every three positions one facet
constexpr int facet_source_more = 100261;
constexpr int facet_source_done = 100262;
constexpr int visit_continue = 100260;
constexpr int body_type_solid = 5601;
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
// Faceted solid bodies of a repaired, closed mesh: coplanar neighbouring facets are
// merged into one planar face per region before faces are built, and faces share
// their edges. A mesh that does not close into a solid is refused.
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
