// The kernel's local edits and shape-making operations: blends and their
// recognition, hollowing, face offset, move and deletion, lofts, swept bodies,
// sections by a sheet and the wire and vertex edits that prepare them. Same rules
// as pk.h: metres and radians, 0 or an error code, a failed call changes nothing.
#pragma once

#include "kernel/pk.h"

namespace pkx {

namespace err {
constexpr int radius_too_large = 926;    // a fillet that does not fit
constexpr int chamfer_too_large = 5289;  // a chamfer that does not fit
}  // namespace err

namespace token {
constexpr int loft_ok = 21550;
constexpr int loft_failed = 21551;  // layer value
constexpr int sweep_ok = 21580;
constexpr int sweep_failed = 21581;  // layer value
constexpr int section_ok = 21750;    // layer value
constexpr int section_no_cut = 21753;
constexpr int fix_blends_ok = 18391;
constexpr int fix_blends_failed = 18392;  // layer value
constexpr int setback_corners = 23131;
constexpr int identify_chains = 22243;    // every face of the chains the given faces belong to
constexpr int identify_given = 22240;     // only the given faces
constexpr int change_blend = 22065;
constexpr int facet_blend = 18440;        // replaces 18441 on bodies made from meshes
constexpr int local_status_first = 21450;
constexpr int local_status_last = 21488;
}  // namespace token

// Fillet options; the tokens are accepted as given.
struct BlendOptions {
    int o_t_version = 2;
    int token1 = 18410, token2 = 18420, token3 = 18430;
    bool logical = true;
    int token4 = 18441, token5 = 18451, token6 = 18460, token7 = 18471;
    double tolerance = 1e-5;
    int reserved = 0;
    int token8 = 22201;
};
struct ChamferOptions {
    int o_t_version = 1;
    int token1 = 18410, token2 = 18420, token3 = 18430;
    bool logical = true;
    int token4 = 18441, token5 = 18451, token6 = 18460, token7 = 18471;
    double tolerance = 1e-5;
    int reserved = 0;
};

// The edge part is accepted as given. With vertex_token setback_corners, every vertex
// of the vertex part where three or more fillets meet is opened instead of rounded:
// the body is left a sheet with a hole there, for PK_FACE_cover to close with one
// patch; the corners stay as the fillets make them unless every one opens cleanly.
struct FixBlendsOptions {
    int o_t_version = 31;
    bool first = true, second = false;
    int token1 = 21040, token2 = 21050, token3 = 21060;
    int n_edges = 0;
    const int* edges = nullptr;
    const bool* edge_flags = nullptr;
    const double* edge_sizes = nullptr;
    int token4 = 21770;
    bool third = true;
    double angle = 0.08726646259971647;
    int token5 = 22192;
    double tolerance = 1e-5;
    int token6 = 22380, token7 = 22710, token8 = 22720, token9 = 22991, token10 = 23124;
    int vertex_token = 23130;  // token::setback_corners when corners are used
    int n_vertices = 0;
    const int* vertices = nullptr;
    const int* vertex_tokens = nullptr;
    int token11 = 18440, token12 = 18471, token13 = 23123, token14 = 23340;
    int token15 = 24130, token16 = 24210, token17 = 24740;
    int token18 = 24780, token19 = 25031, token20 = 22750, token21 = 26631;
};

// One record per blend face: its blend's kind (1 fillet, 2 chamfer), its chain (the
// blends set together share one) and, 0 for a blend face, the number of fillets
// meeting at an opened setback corner for the six faces around its hole, which follow
// the blend faces, six to a corner (chain 0; a round there is listed again).
struct BlendInfo {
    int kind = 0;
    int chain = 0;
    int corner = 0;
};

struct CoverOptions {
    int o_t_version = 3;
    double tolerance = 1e-5;
    bool logical = false;
    int reserved = 0;
    int token1 = 25071, token2 = 25060, token3 = 25680, token4 = 25570;
};

struct G1Options {
    int value = 1;
};

struct IdentifyBlendsOptions {
    int o_t_version = 1;
    int which = token::identify_chains;  // used
    int token8 = 25463;
    int token16 = 22220;
    int token40 = 22220;
    int token64 = 8600, token68 = 22201;
    int token72 = 27500;
    double tolerance = 1e-6;
    bool logical88 = false;
    int token104 = 24160, token108 = 25270;
    int token112 = 25481;
};

struct IdentifiedBlend {
    int n_faces = 0;
    int* faces = nullptr;
    int n_doubles = 0;
    double* doubles = nullptr;  // the first is the radius (a chamfer's distance), metres
};

struct BlendIdentification {
    int n_blends = 0;
    IdentifiedBlend* blends = nullptr;  // released by PK_FACE_identify_blends_2_r_f
};

// One face change: only the blend radius change (type 22065) is made.
struct FaceChange {
    int type = token::change_blend;
    int blend_int = 5;
    int blend_token = 22201;
    double radius = 0;  // metres
    int blend_int2 = 0;
    int64_t reserved[3] = {0, 0, 0};
    int blend_token2 = 18441;  // 18440 for bodies made from meshes
};

struct FaceChangeOptions {
    int o_t_version = 16;
    bool first = true, second = false;
    int token8 = 18341;
    int token136 = 22660;
    int token224 = 22731, token228 = 24330, token232 = 23840, token236 = 24120;
    int token256 = 24280, token260 = 24320;
    int token264 = 24360;
    bool logical288 = false;
    int token292 = 24820;
    int token296 = 25000, token300 = 25490;
};

struct SimplifyOptions {
    int o_t_version = 1;
    bool logical = false;
};

struct DeleteFacesetsOptions {
    int o_t_version = 3;
    bool logical = false;
    int token = 18085;
    int n_tokens = 0;
    const int* tokens = nullptr;  // 22256 once per face
    double tolerance = 1e-6;
    int token2 = 24330;
};

struct DeleteFacesOptions {
    int o_t_version = 3;
    int token4 = 24330;
    int token8 = 18084;
    char bytes[3] = {2, 1, 0};
    int token16 = 24360, token20 = 26340;
};

struct FaceOffsetOptions {
    int o_t_version = 11;
    bool logical4 = false;
    int token8 = 18341, token12 = 22150;
    bool logical16 = false;
    int token20 = 24850;
    bool logical24 = false;
    int token28 = 22310;
    bool logical32 = false;
    int token36 = 24140, token40 = 22640;
    int reserved48 = 0;
    int token56 = 24120, token60 = 24280, token64 = 24320, token68 = 24330;
};

struct FaceTransformOptions {
    int o_t_version = 5;
    bool logical4 = true;
    int token8 = 18341, token12 = 23840, token16 = 24080, token20 = 24120;
    int token24 = 24330;
};

struct HollowOptions {
    int o_t_version = 12;
    int n_open = 0;
    const int* open_faces = nullptr;  // used
    int token1 = 18341, token2 = 22150;
    bool first = false;
    int token3 = 24850;
    bool second = false;
    int token4 = 22640, token5 = 24120, token6 = 27290, token7 = 24330, token8 = 22310, token9 = 23832;
};

struct LoftOptions {
    int o_t_version = 16;
    int token1 = 18020;
    int pair1[2] = {21531, 21540};
    int pair2[2] = {21531, 21540};
    int pair3[2] = {21520, 21830};
    int token2 = 27580;
    double tolerance = 1e-5;
    bool first = false;
    int pair4[2] = {22523, 22770};
    bool second = false;
    int token3 = 23020;
};

struct TrackedLoft {
    int status = 0;  // token::loft_ok when a body was made
    int body = 0;
    TrackResults tracking;
};

// Start vertices of the first profile and the matching one of another.
struct VertexMatch {
    int profile = 0;
    int n_vertices = 0;
    int vertices[2] = {0, 0};
};

struct SweepOptions {
    int o_t_version = 18;
    int n_matches = 0;
    const VertexMatch* matches = nullptr;  // used: the first profile's start vertex
    int tokens1[4] = {21560, 21521, 21830, 21570};
    int value1 = 1;
    int tokens2[2] = {8500, 21570};
    int value2 = 1;
    int tokens3[3] = {8500, 22542, 24310};
    double tolerance = 1e-5;
    bool first = true, second = true;
    int tokens4[2] = {23600, 23150};
    int pairs[5][2] = {{23250, 23290}, {26400, 23153}, {23700, 23710}, {0, 23970}, {25700, 26760}};
    int token5 = 24451;
};

struct TrackedSweep {
    int status = 0;  // token::sweep_ok when a body was made
    int body = 0;
    TrackResults tracking;
};

struct SectionOptions {
    int o_t_version = 5;
    int token1 = 18202;
    int reserved1 = 0;
    bool first = false;
    int token2 = 21811;
    double tolerance = 1e-5;
    int reserved2 = 0;
    bool second = false, third = false;
    int token3 = 26620;  // 26621 for bodies made from meshes
};

struct SectionResults {
    int status = 0;  // token::section_ok, or section_no_cut when the sheet cuts nothing
    int n_front = 0;
    int* front = nullptr;
    int n_back = 0;
    int* back = nullptr;
};

}  // namespace pkx

// ---------------------------------------------------------------------------------
// Vertices, wire edges and imprints.
// ---------------------------------------------------------------------------------
int PK_VERTEX_ask_point(int vertex, double position[3]);
// The edge a wire body's path starts with; a sheet's or solid's first edge otherwise.
int PK_BODY_ask_first_edge(int body, int* edge);
// Turns an edge of a wire body round: it keeps its tag and vertices, its start becomes its end.
int PK_EDGE_reverse(int edge);
// Turns the other edges of the edge's wire so that they run on from it, and starts the
// wire where the chain through the edge starts.
int PK_EDGE_propagate_orientation(int edge);
// A vertex at the point on the edge: the edge splits there (the larger piece keeps its
// tag), or a closed edge without vertex starts there. A point at a vertex gives that vertex.
int PK_EDGE_imprint_point(int edge, int point, int* vertex);
// Turns every face of a sheet or solid the other way; tags are kept.
int PK_BODY_reverse_orientation(int body);

// ---------------------------------------------------------------------------------
// Blends. The first blend set on a body is built at once, so a blend that does not
// fit is refused by the set call; blends set after it are built together with it by
// the fix, each edge at the size of the last set naming it. A fillet follows the
// tangent chain of its edges whatever is asked; corners are blended by the layer.
// ---------------------------------------------------------------------------------
// Edges that continue the edge with tangent continuity, both ways along its chain
// (the edge itself not among them).
int PK_EDGE_find_g1_edges(int edge, const pkx::G1Options* options, double tolerance, int* n, int** edges);
// True when the faces on either side of the edge meet within the angle (radians) all along it.
int PK_EDGE_is_smooth(int edge, double tolerance, bool* is_smooth);
// err::radius_too_large when the fillet does not fit; edges_out (may be null) lists the blended edges.
int PK_EDGE_set_blend_constant(int n, const int* edges, double radius, const pkx::BlendOptions* options, int* n_out,
                               int** edges_out);
// d1 lies on the edge's face in faces (null: on the edge's first face), d2 on its other
// face; equal distances need no face. err::chamfer_too_large when it does not fit.
int PK_EDGE_set_blend_chamfer(int n, const int* edges, double d1, double d2, const int* faces,
                              const pkx::ChamferOptions* options, int* n_out, int** edges_out);
// Applies the blends set on the body: its faces and edges keep their tags, each new
// blend face carries the layer's blend record. fault is token::fix_blends_ok on
// success; nothing set is a success with no faces. infos may be null. Blends set
// together that do not fit give err::radius_too_large or err::chamfer_too_large.
// Opened setback corners (see FixBlendsOptions) leave a sheet body.
int PK_BODY_fix_blends(int body, const pkx::FixBlendsOptions* options, int* n_faces, int** blend_faces,
                       pkx::BlendInfo** infos, int* fault);
// Covers each closed loop of the faces' edges on the body's open boundary with a new
// face: a plane for a planar loop, else a surface filled through the loop. The faces
// are sewn in; a body they close becomes a solid. One tracking record per loop: the
// given faces it bounds and the new face. Faces without such a loop are refused.
int PK_FACE_cover(int n, const int* faces, const pkx::CoverOptions* options, pkx::TrackResults* tracking);
// Blends among the faces: faces made by this layer's fillets and chamfers, and
// cylindrical, toroidal or spherical faces of other bodies that meet both long
// neighbours smoothly. With identify_chains each blend is a whole tangent chain.
int PK_FACE_identify_blends_2(int n, const int* faces, const pkx::IdentifyBlendsOptions* options,
                              pkx::BlendIdentification* result);
int PK_FACE_identify_blends_2_r_f(pkx::BlendIdentification* result);
// Changes the radius of fillet faces (every face one blend change); the new fillet
// faces take the old faces' tags.
int PK_FACE_change(int n, const int* faces, const int* change_index, int n_changes, const pkx::FaceChange* changes,
                   const pkx::FaceChangeOptions* options, pkx::TrackResults* tracking, PK_TOPOL_local_r_t* local,
                   double precision);
// Nothing to simplify: the layer makes analytic faces where it can.
int PK_FACE_simplify_geom(int n, const int* faces, const pkx::SimplifyOptions* options, pkx::TrackResults* tracking);

// ---------------------------------------------------------------------------------
// Face deletion, offset and move, hollowing.
// ---------------------------------------------------------------------------------
// Removes the faces of each set and heals the body over the gaps. A deletion the
// geometry cannot heal (a box side) is refused.
int PK_FACE_delete_facesets(int n_sets, const int* set_sizes, const int* faces,
                            const pkx::DeleteFacesetsOptions* options, pkx::TrackResults* tracking);
int PK_FACE_delete_2(int n, const int* faces, const pkx::DeleteFacesOptions* options, pkx::TrackResults* tracking);
// Offsets each face along its outward normal by its distance (positive adds material);
// the neighbours extend to meet it.
int PK_FACE_offset_2(int n, const int* faces, const double* offsets, double tolerance,
                     const pkx::FaceOffsetOptions* options, pkx::TrackResults* tracking, PK_TOPOL_local_r_t* local);
// Moves the faces by one translation (all transforms must be the same translation);
// material is added where the faces move out and taken where they move in.
int PK_FACE_transform_2(int n, const int* faces, const int* transfs, double tolerance,
                        const pkx::FaceTransformOptions* options, pkx::TrackResults* tracking,
                        PK_TOPOL_local_r_t* local);
// A shell of the wall thickness with the open faces removed. A positive offset keeps
// the outer shape (walls grow inwards), a negative one puts the walls outside.
int PK_BODY_hollow_2(int body, double offset, double tolerance, const pkx::HollowOptions* options,
                     pkx::TrackResults* tracking, PK_TOPOL_local_r_t* local);

// ---------------------------------------------------------------------------------
// Lofts, swept bodies and sections.
// ---------------------------------------------------------------------------------
// A new solid through the profile sheets in order, each profile's boundary starting
// at its start vertex (null: where it starts); profiles with holes need as many holes
// each. The profiles stay.
int PK_BODY_make_lofted_body(int n, const int* profiles, const int* start_vertices, const pkx::LoftOptions* options,
                             pkx::TrackedLoft* result);
int PK_BODY_tracked_loft_r_f(pkx::TrackedLoft* result);
// A new solid: the profile sheets swept along the path wire from its start. One
// profile keeps its holes; several are swept as sections of one body. The profiles
// and the path stay.
int PK_BODY_make_swept_body_2(int n, const int* profiles, int path, const int* path_vertices,
                              const pkx::SweepOptions* options, pkx::TrackedSweep* result);
int PK_BODY_tracked_sweep_2_r_f(pkx::TrackedSweep* result);
// Cuts the body by the sheet: the pieces on the side the sheet's normal points to
// are front, the others back; the largest keeps the body's tag. A sheet that cuts
// nothing gives status section_no_cut and leaves the body. The sheet stays.
int PK_BODY_section_with_sheet_2(int body, int sheet, const pkx::SectionOptions* options,
                                 pkx::TrackResults* tracking, pkx::SectionResults* results);
int PK_section_2_r_f(pkx::SectionResults* results);
