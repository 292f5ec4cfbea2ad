// Morvel's geometry-kernel interface: the kernel functions, records and tokens the
// modelling layer calls. Lengths are metres and angles radians; every function
// returns 0 or an error code and records the last error. No kernel type leaks out.
// One process-wide recursive lock serialises the calls: another thread waits, and
// callbacks (frustrum, rollback store) may call back in on the calling thread.
// A failed call leaves the partition exactly as it was.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------
// Tokens. Values the modelling layer compares are fixed; the rest are ours.
// ---------------------------------------------------------------------------------
namespace pkx {

namespace cls {
constexpr int curve = 2002;  // any curve
constexpr int surf = 2003;   // any surface
constexpr int line = 3001;
constexpr int circle = 3002;
constexpr int ellipse = 3003;
constexpr int bcurve = 3005;
constexpr int plane = 4001;
constexpr int cyl = 4002;
constexpr int cone = 4003;
constexpr int sphere = 4004;
constexpr int torus = 4005;
constexpr int bsurf = 4006;
constexpr int edge = 5002;
constexpr int face = 5004;
constexpr int body = 5006;
constexpr int assembly = 5008;
constexpr int attdef_class = 5801;  // the definition class the program's own attribute uses
constexpr int group = 6005;
constexpr int partition = 9101;
constexpr int pmark = 9102;
constexpr int mark = 9103;
constexpr int vertex = 9104;
constexpr int loop = 9105;
constexpr int fin = 9106;
constexpr int point = 9107;
constexpr int transf = 9108;
constexpr int attdef = 9109;
constexpr int attrib = 9110;
}  // namespace cls

// Field types of attribute definitions.
namespace field {
constexpr int ints = 5901;
constexpr int reals = 9301;
constexpr int string = 9302;
constexpr int ustring = 9303;
}  // namespace field

namespace err {
constexpr int ok = 0;
constexpr int not_a_tag = 22;
constexpr int wrong_class = 9001;
constexpr int bad_option = 9002;
constexpr int attached_geometry = 9003;
constexpr int rollback_store = 9004;
constexpr int file_failure = 9005;
constexpr int not_transmit = 9006;  // bytes that are not a stream of this layer
constexpr int modelling_failure = 9007;
constexpr int check_failure = 9008;
constexpr int unsupported = 9009;
constexpr int session_not_started = 9011;
constexpr int session_started = 9012;
constexpr int no_frustrum = 9013;
constexpr int bad_argument = 9014;
constexpr int owner_not_allowed = 9015;  // attribute on an owner class its definition excludes
constexpr int internal_failure = 9016;   // an exception or signal inside the geometry library
constexpr int attdef_exists = 9017;
constexpr int bad_field = 9018;
}  // namespace err

namespace severity {
constexpr int mild = 1;     // argument or modelling refusal; nothing changed
constexpr int serious = 2;  // library exception caught; nothing changed
constexpr int fatal = 3;    // the session is unusable
}  // namespace severity

namespace token {
constexpr int facet_geometry = 25831;
constexpr int behaviour = 25841;
constexpr int categorise_option = 25881;
constexpr int category_facet = 25871;
constexpr int category_mixed = 25874;
constexpr int category_classic = 25870;
constexpr int transmit_text = 18220;
constexpr int transmit_binary = 18222;
}  // namespace token

// Frustrum file codes.
namespace fru {
constexpr int ok = 0;
constexpr int end_of_file = 4;
constexpr int guise_transmit = 4;
constexpr int format_binary = 1;
constexpr int format_text = 2;
constexpr int close_normal = 1;
constexpr int close_abort = 2;
}  // namespace fru

}  // namespace pkx

constexpr int PK_BODY_type_minimum_c = 9200;
constexpr int PK_BODY_type_acorn_c = 9201;
constexpr int PK_BODY_type_wire_c = 9202;
constexpr int PK_BODY_type_sheet_c = 9203;
constexpr int PK_BODY_type_solid_c = 5601;
constexpr int PK_BODY_type_general_c = 9205;
constexpr int PK_BODY_type_unspecified_c = 9206;
constexpr int PK_BODY_type_empty_c = 9207;
constexpr int PK_BODY_type_compound_c = 9208;

struct PK_INTERVAL_s {
    double value[2];  // low, high
};

// ---------------------------------------------------------------------------------
// Records.
// ---------------------------------------------------------------------------------
namespace pkx {

struct Frustrum {
    int version = 3;
    void (*start)(int* code) = nullptr;
    void (*abort)(int* code) = nullptr;
    void (*stop)(int* code) = nullptr;
    void (*allocate)(int64_t bytes, void** out, int* code) = nullptr;
    void (*release)(int64_t bytes, void* p, int* code) = nullptr;
    void (*go_segment)(int segtype, int ntags, const int* tags, int ngeom, const double* geom, int nlntp,
                       const int* lntp, int* code) = nullptr;
    void (*go_open_segment)(int segtype, int ntags, const int* tags, int ngeom, const double* geom, int nlntp,
                            const int* lntp, int* code) = nullptr;
    void (*go_close_segment)(int segtype, int ntags, const int* tags, int ngeom, const double* geom, int nlntp,
                             const int* lntp, int* code) = nullptr;
    void (*open_read)(int guise, int format, const char* name, int name_len, int skip_header, int* stream,
                      int* code) = nullptr;
    void (*open_write)(int guise, int format, const char* name, int name_len, const char* header, int header_len,
                       int* stream, int* code) = nullptr;
    void (*close)(int guise, int stream, int action, int* code) = nullptr;
    void (*read)(int guise, int stream, int max, char* buf, int* n_read, int* code) = nullptr;
    void (*write)(int guise, int stream, int n, const char* buf, int* code) = nullptr;
    int (*seek)(int guise, int stream, uint32_t hi, uint32_t lo) = nullptr;
};

// The in-memory rollback store: each returns 0, 565 or 1082.
struct DeltaCallbacks {
    int (*open_write)(int pmark, int* key) = nullptr;
    int (*open_read)(int key) = nullptr;
    int (*close)(int key) = nullptr;
    int (*write)(int key, uint32_t n, const char* bytes) = nullptr;
    int (*read)(int key, uint32_t n, char* buffer) = nullptr;
    int (*remove)(int key) = nullptr;
};

struct SessionStartOptions {
    int version = 1;
};

struct MarkOptions {
    bool first = true, second = true, third = true;
};
struct MarkResults {
    int n_entities = 0;
    int* entities = nullptr;
};
struct PmarkOptions {
    int version = 1;
};
struct PmarkGotoOptions {
    int version = 1;
};
struct PmarkGotoResults {
    int n_new = 0;
    int* new_entities = nullptr;
    int n_modified = 0;
    int* modified = nullptr;
    int n_deleted = 0;
    int* deleted = nullptr;
};

struct ErrorRecord {
    int code = 0;
    const char* function = "";
    const char* token = "";
    int severity = 0;
    bool argument_known = false;
    const char* argument = "";
    int argument_number = 0;
    int entity = 0;
};

// Attribute definition; the strings and arrays of an asked record are released
// with PKX_ATTDEF_record_f.
struct AttdefRecord {
    const char* name = nullptr;
    int attdef_class = cls::attdef_class;
    int n_owner_types = 0;
    const int* owner_types = nullptr;
    int n_owner_types_2 = 0;  // second owner list; kept for the diagnostic print
    const int* owner_types_2 = nullptr;
    int n_fields = 0;
    const int* field_types = nullptr;
};

// Basis set: location, axis and reference direction (unit vectors).
struct BasisSet {
    double location[3] = {0, 0, 0};
    double axis[3] = {0, 0, 1};
    double ref_direction[3] = {1, 0, 0};
};
struct PlaneSf {
    BasisSet basis_set;
};

// 4 x 4 matrix row by row, translation in the last column.
struct TransfSf {
    double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct MassOptions {
    int version = 7;
};
struct CategoriseOptions {
    int version = 1;
    int token = token::categorise_option;
};

struct TransmitOptions {
    int version = 4;
    int format = token::transmit_binary;
};
struct ReceiveOptions {
    int version = 8;
    int format = token::transmit_binary;
};

// One block of a chain of memory (transmit blobs).
struct MemoryBlock {
    const char* bytes = nullptr;
    int64_t n_bytes = 0;
    MemoryBlock* next = nullptr;
};

}  // namespace pkx

// ---------------------------------------------------------------------------------
// Session, partition, marks, memory, errors.
// ---------------------------------------------------------------------------------

// Stores the frustrum; only before start. Allocate, free and the file functions are required.
// Holds the kernel for the life of the object, so that a sequence of calls (go to a
// mark, operate, go back) runs as one: other threads wait until it ends. Nests, and
// the holding thread calls the kernel freely meanwhile.
namespace pkx {
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};
}  // namespace pkx
// For tests: the next kernel call made on a started session fails with a modelling
// failure and changes nothing.
int PKX_SESSION_fail_next_call();
// For tests: the next call of the named function (its kernel name) fails the same way,
// whatever calls come before it.
int PKX_SESSION_fail_next_call_to(const char* function);
int PK_SESSION_register_fru_2(const pkx::Frustrum* frustrum);
// Null unregisters: marks then live in memory only.
int PK_DELTA_register_callbacks(const pkx::DeltaCallbacks* callbacks);
// Calls the frustrum's start, makes the one partition and the system attribute definitions.
int PK_SESSION_start(const pkx::SessionStartOptions* options);
// Drops every entity, mark and program definition; tags are never reused afterwards.
int PK_SESSION_stop();
int PK_SESSION_set_roll_forward(bool on);
int PK_SESSION_set_facet_geometry(int token);
int PK_SESSION_set_behaviour(int token, int value);
int PK_SESSION_ask_partitions(int* n, int** partitions);

int PK_PARTITION_ask_bodies(int partition, int* n, int** bodies);
// The current mark (0 before the first) and whether nothing changed since it was made or gone to.
int PK_PARTITION_ask_pmark(int partition, int* pmark, bool* is_at_pmark);
int PK_PARTITION_make_pmark_2(int partition, const pkx::PmarkOptions* options, int* pmark);
// Moves to any mark, backwards or forwards; lists top-level entities new, modified and deleted.
int PK_PMARK_goto_2(int pmark, const pkx::PmarkGotoOptions* options, pkx::PmarkGotoResults* results);
int PK_MARK_create_2(const pkx::MarkOptions* options, int* mark, pkx::MarkResults* results);
int PK_MARK_create_r_f(pkx::MarkResults* results);

// The calling thread's last failure in this session; the record's texts are the
// layer's own constants, so a record once read stays whole.
int PK_ERROR_ask_last(pkx::ErrorRecord* record);
// Releases an array the kernel returned (or one the program made with the frustrum allocator).
int PK_MEMORY_free(void* pointer);
int PK_MEMORY_block_f(pkx::MemoryBlock** blocks);

// ---------------------------------------------------------------------------------
// Entities and attributes.
// ---------------------------------------------------------------------------------
int PK_ENTITY_ask_class(int entity, int* entity_class);
int PK_ENTITY_is(int entity, bool* is_entity);
int PK_ENTITY_is_curve(int entity, bool* is_curve);
// Deletes bodies, orphan geometry, transforms and groups; zero tags are skipped.
int PK_ENTITY_delete(int n, const int* entities);
// Independent copy with new tags and the same attributes.
int PK_ENTITY_copy(int entity, int* copy);
int PK_ENTITY_ask_first_attrib(int owner, int attdef, int* attrib);
int PK_ENTITY_delete_attribs(int owner, int attdef, int* n_deleted);

// Success with 0 when no definition has that name.
int PK_ATTDEF_find(const char* name, int* attdef);
int PK_ATTDEF_create(const pkx::AttdefRecord* record, int* attdef);
int PK_ATTDEF_ask_2(int attdef, pkx::AttdefRecord* record);
int PKX_ATTDEF_record_f(pkx::AttdefRecord* record);

// Owners are bodies, faces, edges, vertices, loops and orphan geometry as the definition
// allows; the geometry of a face or an edge and fins are refused (err::owner_not_allowed).
int PK_ATTRIB_create_empty(int owner, int attdef, int* attrib);
int PK_ATTRIB_set_string(int attrib, int field, const char* text);
int PK_ATTRIB_ask_string(int attrib, int field, char** text);
int PKX_ATTRIB_set_ustring(int attrib, int field, const char16_t* text);
int PK_ATTRIB_ask_ustring(int attrib, int field, char16_t** text);
int PKX_ATTRIB_set_reals(int attrib, int field, int n, const double* values);
int PKX_ATTRIB_ask_reals(int attrib, int field, int* n, double** values);
int PKX_ATTRIB_set_ints(int attrib, int field, int n, const int* values);
int PKX_ATTRIB_ask_ints(int attrib, int field, int* n, int** values);
int PKX_ATTRIB_ask_owner(int attrib, int* owner);
// One new attribute of the definition on each owner, its first field (integers) set
// to the owner's n_ints values (owner i's start at ints[i * n_ints]). One partition
// change for all of them; when any owner is refused nothing is made.
int PKX_ATTRIB_create_ints(int n, const int* owners, int attdef, int n_ints, const int* ints, int* attribs);

// Definitions of the attributes on a body and its faces, edges and vertices.
int PK_PART_ask_all_attdefs(int part, int* n, int** attdefs);
int PK_GROUP_ask_entities(int group, int* n, int** entities);
// Facet, mixed or classic geometry of a body, face or the partition.
int PK_TOPOL_categorise_geom(int topol, const pkx::CategoriseOptions* options, int* category1, int* category2);

// ---------------------------------------------------------------------------------
// Orphan geometry and the bodies tests and sheets start from.
// ---------------------------------------------------------------------------------
int PK_POINT_create(const double position[3], int* point);
int PK_POINT_ask(int point, double position[3]);
int PK_PLANE_create(const pkx::PlaneSf* sf, int* plane);
int PK_PLANE_ask(int plane, pkx::PlaneSf* sf);
int PK_TRANSF_create(const pkx::TransfSf* sf, int* transf);
int PK_TRANSF_create_translation(const double vector[3], int* transf);
// The mirror in the plane through the position with the normal (need not be unit).
int PK_TRANSF_create_reflection(const double position[3], const double normal[3], int* transf);
int PKX_TRANSF_ask(int transf, pkx::TransfSf* sf);
// Sheet of one face over the parameter box {u0, u1, v0, v1}; the surface stays an orphan.
int PK_SURF_make_sheet_body(int surf, const double uvbox[4], int* body);
// Solid block with one corner at `corner` and sides along the world axes.
int PKX_BODY_create_box(const double corner[3], const double size[3], int* body);

// ---------------------------------------------------------------------------------
// Topology questions.
// ---------------------------------------------------------------------------------
int PK_BODY_ask_faces(int body, int* n, int** faces);
int PK_BODY_ask_edges(int body, int* n, int** edges);
int PK_BODY_ask_first_face(int body, int* face);
int PK_BODY_ask_type(int body, int* body_type);
int PK_BODY_ask_loops(int body, int* n, int** loops);
int PK_BODY_is_disjoint(int body, bool* is_disjoint, int* n_components);
int PK_FACE_ask_body(int face, int* body);
int PK_FACE_ask_surf(int face, int* surf);
int PK_FACE_find_uvbox(int face, double uvbox[4]);
int PK_EDGE_ask_body(int edge, int* body);
int PK_VERTEX_ask_body(int vertex, int* body);
// The edges meeting at the vertex, each once; senses (may be null) tell whether an
// edge starts at the vertex. Both arrays are released with PK_MEMORY_free.
int PK_VERTEX_ask_oriented_edges(int vertex, int* n, int** edges, bool** senses);
int PK_EDGE_ask_faces(int edge, int* n, int** faces);
int PK_EDGE_ask_precision(int edge, double* precision);
int PK_SURF_ask_part(int surf, int* part);
// Edges on a curve and the body owning it (none for orphan curves).
int PK_CURVE_ask_edges(int curve, int* n, int** edges);
int PK_CURVE_ask_part(int curve, int* part);
// Volume (solids) or area (faces, sheets), centre of gravity, inertia about it
// (9 values, may be null) and periphery (area of a solid, boundary length of a face).
// An accuracy of 0.9 or more integrates adaptively (exact to about 1e-10 relative); below
// that a fixed rule is used, fast but off by up to a few percent on free-form faces.
int PK_TOPOL_eval_mass_props(int n, const int* topols, double accuracy, const pkx::MassOptions* options,
                             double* amount, double* mass, double cofg[3], double* moi, double* periphery);

// ---------------------------------------------------------------------------------
// Transmit and receive in the layer's own format.
// ---------------------------------------------------------------------------------
// All parts in one file written through the frustrum (guise 4); a failed write removes the file.
int PK_PART_transmit(int n, const int* parts, const char* key, const pkx::TransmitOptions* options);
int PK_PART_transmit_b(int n, const int* parts, const pkx::TransmitOptions* options, pkx::MemoryBlock** blocks);
// Parts in file order; bytes of another kind are refused with err::not_transmit and create nothing.
int PK_PART_receive(const char* key, const pkx::ReceiveOptions* options, int* n, int** parts);
int PK_PART_receive_b(const pkx::MemoryBlock* blocks, const pkx::ReceiveOptions* options, int* n, int** parts);

// ---------------------------------------------------------------------------------
// Circles.
// ---------------------------------------------------------------------------------
namespace pkx {

struct CircleSf {
    BasisSet basis_set;  // parameter 0 lies along the reference direction
    double radius = 0;
};

}  // namespace pkx

int PK_CIRCLE_create(const pkx::CircleSf* sf, int* circle);
int PK_CIRCLE_ask(int circle, pkx::CircleSf* sf);

// ---------------------------------------------------------------------------------
// Display output through the frustrum's graphical-output functions, and faceting.
// ---------------------------------------------------------------------------------
namespace pkx {

namespace go {
constexpr int segment_edge = 2006;
constexpr int segment_facets = 2016;
constexpr int segment_untagged = 2028;
constexpr int segment_body = 2001;  // the open and close segment around one body
constexpr int line = 3001;          // start, end, unit direction (9 values)
constexpr int arc = 3002;           // centre, axis, radius, start, end (13); anticlockwise about the axis
constexpr int circle = 3003;        // centre, axis, radius (7)
constexpr int ellipse_arc = 3004;   // centre, axis, major direction, R1, R2, start, end (17)
constexpr int ellipse = 3005;       // centre, axis, major direction, R1, R2 (11)
constexpr int polyline = 3006;      // points; the count is the number of points
constexpr int facets = 3008;        // per facet three positions then three normals; count of 3-vectors
constexpr int visible = 1;
}  // namespace go

namespace token {
constexpr int facet_body = 20521;
constexpr int facet_preview = 20522;
constexpr int table_points = 22459;          // doubles, 3 per point
constexpr int table_facet_corners = 22454;   // ints, 3 corner entries per facet
constexpr int table_corner_points = 22455;   // ints, point index per corner entry
constexpr int table_facet_topol = 100470;    // ints, per facet the position in topols of the entity it came from
}  // namespace token

struct RenderLineOptions {
    bool chord_tol_on = false;
    double chord_tol = 0;
    bool chord_angle_on = false;
    double chord_angle = 0;
    bool max_chord_on = false;
    double max_chord = 0;
};

struct RenderFacetOptions {
    bool curve_chord_tol_on = false;
    double curve_chord_tol = 0;
    bool surface_plane_tol_on = false;
    double surface_plane_tol = 0;
    bool curve_chord_angle_on = false;
    double curve_chord_angle = 0;
    bool surface_plane_angle_on = false;
    double surface_plane_angle = 0;
    bool max_chord_on = false;
    double max_chord = 0;
    int further = token::facet_body;
};

struct FacetOptions {
    bool curve_chord_tol_on = false;
    double curve_chord_tol = 0;
    bool surface_plane_tol_on = false;
    double surface_plane_tol = 0;
    bool curve_chord_angle_on = false;
    double curve_chord_angle = 0;
    bool surface_plane_angle_on = false;
    double surface_plane_angle = 0;
    bool max_chord_on = false;
    double max_chord = 0;
    int n_tables = 3;
    int tables[4] = {token::table_points, token::table_facet_corners, token::table_corner_points, 0};
};

struct FacetTable {
    int kind = 0;
    int length = 0;              // entries: points for 22459, ints otherwise
    double* points = nullptr;    // 22459
    int* indices = nullptr;      // 22454, 22455, 100470
};

struct FacetResults {
    int n_tables = 0;
    FacetTable* tables = nullptr;
};

}  // namespace pkx

// Per edge one open-segment, segment (2006) and close-segment call; seams and
// degenerate edges are not drawn. transf and view must be 0.
int PK_TOPOL_render_line(int n, const int* topols, int transf, int view, const pkx::RenderLineOptions* options);
// Per face one segment 2016 of kind 3008 with outward normals. Triangulations stay
// on the faces, so faces that no operation changed are not meshed again.
int PK_TOPOL_render_facet(int n, const int* topols, int transf, int view, const pkx::RenderFacetOptions* options);
// Faces or bodies faceted into the asked tables, all of them meshed together on one
// copy (shared edges are cut once); the facets follow the order of topols.
int PK_TOPOL_facet_2(int n, const int* topols, const int* transfs, const pkx::FacetOptions* options,
                     pkx::FacetResults* results);
int PK_TOPOL_facet_2_r_f(pkx::FacetResults* results);

// Test and benchmark bodies: a cylinder standing on base along axis, a sphere (one face
// bounded by nothing: no edge, no vertex), and a plate with vertical through holes (x, y, radius in
// metres relative to the corner, one triple each).
int PKX_BODY_create_cylinder(const double base[3], const double axis[3], double radius, double height, int* body);
int PKX_BODY_create_sphere(const double centre[3], double radius, int* body);
int PKX_BODY_create_plate(const double corner[3], const double size[3], int n_holes, const double* holes, int* body);

// ---------------------------------------------------------------------------------
// The loop and fin model, edge and face geometry.
// ---------------------------------------------------------------------------------
namespace pkx {

namespace token {
constexpr int loop_wire = 5411;     // only edges with the face on both sides
constexpr int loop_outer = 5412;
constexpr int loop_inner = 5413;    // a hole
constexpr int loop_winding = 5414;  // winds around a periodic surface (through its seam)
constexpr int fin_wire = 3600;      // a fin of a wire loop; each such edge has two
constexpr int fin_ordinary = 3601;
}  // namespace token

struct CylSf {
    BasisSet basis_set;  // the axis as stored, not turned by the face
    double radius = 0;
};
struct ConeSf {
    BasisSet basis_set;
    double radius = 0;
    double semi_angle = 0;
};
struct InteriorOptions {
    int version = 1;
};

}  // namespace pkx

int PK_FACE_ask_loops(int face, int* n, int** loops);  // the outer loop first
int PK_FACE_ask_edges(int face, int* n, int** edges);  // in loop order, each once
int PK_FACE_ask_vertices(int face, int* n, int** vertices);
// The surface and whether the face's outward normal agrees with the surface normal.
int PK_FACE_ask_oriented_surf(int face, int* surf, bool* orientation);
// A point strictly inside the face and its surface parameters.
int PK_FACE_find_interior_vec(int face, const pkx::InteriorOptions* options, double uv[2], double point[3]);
int PK_LOOP_ask_type(int loop, int* loop_type);
int PK_LOOP_ask_face(int loop, int* face);
int PK_LOOP_ask_edges(int loop, int* n, int** edges);
// Fins in loop order, running anticlockwise about the outward normal on outer loops.
int PK_LOOP_ask_fins(int loop, int* n, int** fins);
int PK_FIN_ask_edge(int fin, int* edge);
int PK_FIN_ask_type(int fin, int* fin_type);
// The fin runs along its edge's direction.
int PK_FIN_is_positive(int fin, bool* is_positive);
int PK_EDGE_ask_first_fin(int edge, int* fin);
// Start vertex first; {0, 0} for a closed edge.
int PK_EDGE_ask_vertices(int edge, int vertices[2]);
int PK_EDGE_ask_curve(int edge, int* curve);
// The curve (0 for a degenerate edge), its class, the ends in the edge's direction,
// the interval (when wanted) and whether the edge runs with its curve.
int PK_EDGE_ask_geometry(int edge, bool want_interval, int* curve, int* curve_class, double ends[2][3],
                         PK_INTERVAL_s* interval, bool* sense);
int PK_CYL_ask(int cyl, pkx::CylSf* sf);
int PK_CONE_ask(int cone, pkx::ConeSf* sf);
// Position and unit surface normal (surface sense) at (u, v); derivatives are not given.
int PK_SURF_eval_with_normal(int surf, double u, double v, int n_u_derivs, int n_v_derivs, bool triangular,
                             double (*p)[3], double normal[3]);
// Position and first derivatives at (u, v); at most one derivative in each
// direction. Triangular: P, then Su when n_u_derivs is 1, then Sv when n_v_derivs is 1.
// Otherwise entry (nv + 1) i + j holds the derivative i times in u and j times in v.
int PK_SURF_eval(int surf, double u, double v, int n_u_derivs, int n_v_derivs, bool triangular, double (*out)[3]);
int PK_SURF_parameterise_vector(int surf, const double position[3], double uv[2]);

// ---------------------------------------------------------------------------------
// Picking along a ray and the nearest point of entities.
// ---------------------------------------------------------------------------------
namespace pkx {

struct Ray {
    double location[3] = {0, 0, 0};
    double axis[3] = {0, 0, 1};  // any length but zero
};

struct PickOptions {
    int version = 7;
    int max_faces = 1;
    int max_edges = 0;
    int max_vertices = 0;
    bool first = true, second = false;
    double edge_distance = 0;    // metres from the ray within which an edge counts
    double vertex_distance = 0;  // the same for vertices
    int method = 20901;        // 20901 bodies, 20900 points; both pick the same
    int token2 = 22181;
    int token3 = 26960;
};

struct PickHit {
    int topol = 0;
    int body_index = 0;          // position of its body in the input list
    double point[3] = {0, 0, 0}; // on the face or edge, world coordinates
    double distance = 0;         // along the ray from its location, metres
};

// Nearest along the ray first.
struct PickResults {
    int n_faces = 0;
    PickHit* faces = nullptr;
    int n_edges = 0;
    PickHit* edges = nullptr;
    int n_vertices = 0;
    PickHit* vertices = nullptr;
};

struct RangeVectorOptions {
    int version = 1;
};

// The nearest point of an entity to a position, in the entity's own (body) coordinates.
struct VectorRange {
    double distance = 0;          // metres, in body coordinates
    double point[3] = {0, 0, 0};  // on the entity
    // The curve parameter of an edge (parameters[0]) or the surface's u and v of a face;
    // zeros for a vertex.
    double parameters[2] = {0, 0};
};

struct RangeVectorResults {
    int n_ranges = 0;
    VectorRange* ranges = nullptr;
};

struct RangeArrayOptions {
    int version = 3;
};

struct RangeResult {
    int topol = 0;  // the nearest of the entities
    double distance = 0;
    double point[3] = {0, 0, 0};
};

}  // namespace pkx

// Faces hit by the ray and edges and vertices near it (ring vertices of closed
// edges left out), nearest along the ray first, points in world coordinates. Each
// body is shown placed by its transform (transfs null, or an entry 0: where it is).
int PK_BODY_pick_topols(int n, const int* bodies, const int* transfs, const pkx::Ray* ray,
                        const pkx::PickOptions* options, pkx::PickResults* results);
int PK_BODY_pick_topols_r_f(pkx::PickResults* results);
// The nearest point of a vertex, edge or face shown placed by transf (0: where it
// is) to the world position: one range, in the entity's body coordinates.
int PK_ENTITY_range_vector(int entity, int transf, const double vector[3], const pkx::RangeVectorOptions* options,
                           pkx::RangeVectorResults* results);
int PK_ENTITY_range_vector_r_f(pkx::RangeVectorResults* results);
// The point of the bodies, faces or edges nearest to the position.
int PK_TOPOL_range_array_vector(int n, const int* topols, const double position[3],
                                const pkx::RangeArrayOptions* options, pkx::RangeResult* result);

// ---------------------------------------------------------------------------------
// Curves: ellipses, B-curves and the questions every curve answers.
// A curve's parameter is metres for lines and unchanged (radians, knots) otherwise.
// ---------------------------------------------------------------------------------
namespace pkx {

namespace err {
constexpr int not_on_curve = 67;          // the position is not on the curve
constexpr int eval_failed = 1010;         // the parameter is outside a bounded curve or not a number
constexpr int degenerate_interval = 5028;  // an interval of zero length
}  // namespace err

namespace token {
constexpr int bcurve_form_unset = 8650;
constexpr int knot_type_unset = 8500;
constexpr int self_int_unset = 8550;
constexpr int self_int_true = 8551;
constexpr int self_int_false = 8552;
constexpr int self_int_fixed = 24040;      // overall status of a fix that split the curve
constexpr int self_int_not_fixed = 24041;  // nothing to fix
constexpr int piece_kept = 24060;
}  // namespace token

struct EllipseSf {
    BasisSet basis_set;
    double R1 = 0;  // along the reference direction; may be the smaller
    double R2 = 0;
};

struct ReparamOptions {
    int version = 1;
};

// Options of a spline through positions. The default parameter range 0, 1 is used;
// the tokens are accepted as given.
struct SplineOptions {
    int version = 2;
    double param_low = 0;
    double param_high = 1;
    int derivative_token = 24180;
    int knot_token = 23110;
    int fit_token = 24010;
    int end_token = 24302;
    bool periodic = false;
};
struct SplineResults {
    int status = 0;
    int n_curves = 0;
    int* curves = nullptr;  // released by PK_BCURVE_spline_r_f; the curves themselves by the caller
};

struct MakeBcurveOptions {
    int version = 2;
    double tolerance = 1e-8;  // metres; used when the curve is approximated
    bool first = false;
    int degree = 3;
    int approx_token = 23610;
    int continuity_token = 23150;
    bool second = false;
    bool third = false;
    int end_token = 25580;
};

struct GeomTransformOptions {
    int version = 1;
    double tolerance = 0;
    int token = 23820;
    bool first = false;
    bool second = false;
};

struct FindSelfIntOptions {
    int version = 1;
};
struct SelfInt {
    double parameters[2] = {0, 0};  // low, high
    double position[3] = {0, 0, 0};
};
struct SelfInts {
    int n_self_ints = 0;
    SelfInt* self_ints = nullptr;  // released by PK_CURVE_self_ints_f
};

struct FixSelfIntOptions {
    int version = 2;
    int token = 24020;
    bool first = true;
    double tolerance = 1e-5;  // crossings closer than this along the curve count as one
    bool second = false;
    int64_t reserved = 0;
    int end_token = 25711;
};
struct FixedPiece {
    int curve = 0;
    int status = token::piece_kept;
};
struct FixSelfIntResults {
    int status = 0;
    int n_pieces = 0;
    FixedPiece* pieces = nullptr;  // released by PK_CURVE_fix_self_int_r_f; the curves by the caller
};

struct RangeOptions {
    int version = 2;
    bool first = true;
    double tolerance = 1e-8;
    int token = 23760;
};
struct RangeEnd {
    double vector[3] = {0, 0, 0};
    double parameters[2] = {0, 0};
    int entity = 0;
};
// end[0] lies on the first geometry, end[1] on the second.
struct Range {
    double distance = 0;
    RangeEnd end[2];
};

}  // namespace pkx

// The kernel's B-curve standard form. Rational vertices hold their coordinates
// multiplied by the weight, the weight last. A periodic curve repeats its first
// `degree` vertices at the end and lists every knot of the unwrapped curve.
struct PK_BCURVE_sf_s {
    int degree = 0;
    int vertex_dim = 0;
    int n_vertices = 0;
    bool is_rational = false;
    double* vertex = nullptr;
    int form = pkx::token::bcurve_form_unset;
    int n_knots = 0;
    int* knot_mult = nullptr;
    double* knot = nullptr;
    int knot_type = pkx::token::knot_type_unset;
    bool is_periodic = false;
    bool is_closed = false;
    int self_intersecting = pkx::token::self_int_unset;
};

// Number of top-level entities (bodies, orphan geometry, transforms, groups) alive
// in the partition: what a call that cleans up after itself leaves unchanged.
int PKX_PARTITION_ask_n_entities(int partition, int* n);

int PK_ELLIPSE_create(const pkx::EllipseSf* sf, int* ellipse);
// Refuses forms that do not describe a curve: vertex dimension other than 3 or 4,
// non-finite numbers, knots out of order, counts that break the degree rule.
int PK_BCURVE_create(const PK_BCURVE_sf_s* sf, int* bcurve);
// The three arrays are the caller's, released with PK_MEMORY_free. A periodic curve
// whose seam knot is a multiple one comes back as the open form that unwraps it
// (periodic false, closed true); it describes the same curve over the same range.
int PK_BCURVE_ask(int bcurve, PK_BCURVE_sf_s* sf);
// Maps the parameter linearly onto the interval, in place; the shape stays.
int PK_BCURVE_reparameterise(int bcurve, PK_INTERVAL_s interval, const pkx::ReparamOptions* options);
// A curve through the positions (3 numbers each) in order, parameter over the options' range.
int PK_BCURVE_create_spline_2(int n_positions, const double* positions, const pkx::SplineOptions* options,
                              pkx::SplineResults* results);
int PK_BCURVE_spline_r_f(pkx::SplineResults* results);

// Bounded curves their range; closed analytic curves [0, 2 pi]; periodic B-curves one period.
int PK_CURVE_ask_interval(int curve, PK_INTERVAL_s* interval);
// Position and n_derivs derivatives into out[0 .. n_derivs].
int PK_CURVE_eval(int curve, double t, int n_derivs, double (*out)[3]);
// err::not_on_curve when the position is farther than 1e-7 m from the curve.
int PK_CURVE_parameterise_vector(int curve, const double position[3], double* t);
// Positions in parameter order over the interval, both ends included, no chord
// longer than max_chord when it is positive; tolerances that are not positive give
// the display defaults (1e-4 m, pi/30). The array is released with PK_MEMORY_free.
int PK_CURVE_output_vectors(int curve, PK_INTERVAL_s interval, double chord_tol, double chord_angle,
                            double max_chord, int flag, int* n, double** positions);
// A new B-curve equal to the curve over the interval; err::degenerate_interval for zero length.
int PK_CURVE_make_bcurve_2(int curve, PK_INTERVAL_s interval, const pkx::MakeBcurveOptions* options, int* bcurve,
                           bool* exact);
int PK_CURVE_make_curve_reversed(int curve, int* reversed);
// Self-intersections of a planar curve; none is not an error.
int PK_CURVE_find_self_int(int curve, const pkx::FindSelfIntOptions* options, pkx::SelfInts* self_ints);
int PK_CURVE_self_ints_f(pkx::SelfInts* self_ints);
// Splits the curve at its crossings into new curves; the curve itself stays.
int PK_CURVE_fix_self_int(int curve, const pkx::SelfInts* self_ints, const pkx::FixSelfIntOptions* options,
                          pkx::FixSelfIntResults* results);
int PK_CURVE_fix_self_int_r_f(pkx::FixSelfIntResults* results);

// The nearest local minimum of the distance between a curve and a point.
int PK_GEOM_range_local(int geom, int point, const pkx::RangeOptions* options, int* n, pkx::Range** ranges);
// Moves orphan curves in place by the transform; the outputs may be null.
int PK_GEOM_transform_2(int n, const int* geoms, int transf, double tolerance, const pkx::GeomTransformOptions* options,
                        int* n_out, int** out);

// ---------------------------------------------------------------------------------
// Moving bodies.
// ---------------------------------------------------------------------------------
namespace pkx {

struct BodyTransformOptions {
    int version = 3;
    bool first = true;
    int token1 = 18341, token2 = 24330, token3 = 27070;
};

}  // namespace pkx

// Moves the body in place by a similarity (rotation, translation, mirror, uniform
// scale); faces, edges and vertices keep their tags and attributes.
int PK_BODY_transform_2(int body, int transf, double tolerance, const pkx::BodyTransformOptions* options);

// ---------------------------------------------------------------------------------
// Lines and wire bodies from curves.
// ---------------------------------------------------------------------------------
namespace pkx {

struct LineSf {
    BasisSet basis_set;  // location and unit direction (axis); the reference direction is not used
};

struct WireBodyOptions {
    int version = 3;
    double tolerance = 1e-8;
    bool first = true, second = false, allow_disjoint = false, fourth = false, fifth = false;
    int token = 23460;
};

}  // namespace pkx

// Parameter 0 at the location, metres along the direction.
int PK_LINE_create(const pkx::LineSf* sf, int* line);
// One edge per curve over its interval, joined into wires in the given order; the
// orphan curves stay. Pieces that do not join give several wires when allowed.
int PK_CURVE_make_wire_body_2(int n, const int* curves, const PK_INTERVAL_s* intervals,
                              const pkx::WireBodyOptions* options, int* body, int* n_edges, int** edges);

// A face filling the closed loops of a wire body, found from how the edges connect
// (shared_loop is accepted as given); senses must be true. The body becomes a sheet
// and keeps its tag; the loop enclosing the most is the boundary, the others holes,
// and the face's normal makes its boundary run anticlockwise. faces[0] is the face.
int PK_EDGE_make_faces_from_wire(int n, const int* edges, const bool* senses, const int* shared_loop, int* faces);
// The faces made from wires already lie on their planes: checked, nothing to attach.
int PK_FACE_attach_surf_fitting(int face, bool local_check, int* check_result);

// ---------------------------------------------------------------------------------
// Imprinting curves on faces, with tracking of what each curve became.
// ---------------------------------------------------------------------------------
namespace pkx {

struct ImprintOptions {
    int o_t_version = 1;
};

// What one input entity became: its tag (with its class token) and the products.
struct TrackRecord {
    int n_original_entities = 0;
    int* original_entities = nullptr;
    int* original_classes = nullptr;
    int n_product_entities = 0;
    int* product_entities = nullptr;
};

struct TrackResults {
    int n_track_records = 0;
    TrackRecord* track_records = nullptr;
};

}  // namespace pkx

// Splits the face's body along the curves over their intervals (null: the whole
// curve; line parameters in metres). The curves stay the caller's. Pieces outside the
// face are dropped; curves that enclose nothing stay in the face as wire loops. One
// tracking record per curve, in input order, with the edges made from it (none when
// it has no extent or misses the face). Surviving faces, edges, loops and vertices
// keep their tags: a split entity's largest piece, and the face holding its outer loop's heir.
int PK_FACE_imprint_curves_2(int face, int n, const int* curves, const PK_INTERVAL_s* intervals,
                             const pkx::ImprintOptions* options, pkx::TrackResults* tracking);
// Releases every array of a tracking result once; safe on a zeroed result.
int PK_ENTITY_track_r_f(pkx::TrackResults* tracking);

// ---------------------------------------------------------------------------------
// Body operations: booleans, clash, sweeps, spins, transforms, redundant topology.
// Every operation carries identity through: surviving faces, edges and vertices
// keep their tags and attributes (a split entity's largest piece keeps the tag, a
// merge keeps the oldest), the target keeps its body tag on its largest lump, tools
// are consumed. A refused operation leaves the partition unchanged.
// ---------------------------------------------------------------------------------
constexpr int PK_local_status_ok_c = 21450;
constexpr int PK_local_status_nocheck_c = 21451;

// What a local operation (taper, extend, ...) left: its status and, when it failed,
// the entities that caused it (an array of the layer's, released by PK_TOPOL_local_r_f).
struct PK_TOPOL_local_r_t {
    int status = PK_local_status_ok_c;
    int n_entities = 0;
    int* entities = nullptr;
};
int PK_TOPOL_local_r_f(PK_TOPOL_local_r_t* result);

// Face taper.
namespace pkx {

// Fields in the order the program passes them; the tokens are accepted as given.
struct TaperOptions {
    int o_t_version = 10;
    bool logical4 = true;
    int token8 = 18341;
    int reserved12[4] = {0, 0, 0, 0};
    int token28 = 21847;
    int reserved32 = 0;
    int token36 = 0;
    int token40 = 22431;
    int token44 = 23041;
    int reserved48 = 0;
    int token52 = 23170;
    int token56 = 24120;  // 24121 for a body made from a mesh
    int token60 = 24330;
    int reserved64 = 0;
};

}  // namespace pkx

// Turns each face about its reference so that it makes the angle (radians, below pi/2
// in size) with the direction. A reference is an edge (the hinge: the face turns about
// its line on the plane through the edge square to the direction) or a planar face (its
// plane). A positive angle moves the face inward, removing material, going from the
// hinge along +direction. The faces are of one body, which keeps its tag; faces, edges
// and vertices keep theirs. Planar, cylindrical and conical faces taper one by one; the
// side faces of an extruded profile of any curves taper together (all of them, hinged
// on one end cap). A taper the geometry refuses, or whose result fails its check, ends
// with err::modelling_failure, `local` holding status local_status_failed and the faces
// at fault (released by PK_TOPOL_local_r_f), and the partition unchanged. `tracking`
// may be null; it comes back empty.
int PK_FACE_taper(int n, const int* faces, const int* refs, const double dir[3], double angle, double tol,
                  const pkx::TaperOptions* options, pkx::TrackResults* tracking, PK_TOPOL_local_r_t* local);

namespace pkx {

namespace token {
constexpr int boolean_intersect = 15901;
constexpr int boolean_subtract = 15902;
constexpr int boolean_unite = 15903;
constexpr int local_check_failed = 18103;
constexpr int local_check_ok = 18101;  // layer value
constexpr int local_status_failed = 21452;  // layer value: the operation gave no valid body
}  // namespace token

// Fields in the order the program passes them; the tokens are accepted as given.
struct BooleanOptions {
    int o_t_version = 19;
    int function = token::boolean_unite;  // used
    int opt36 = 18212;
    int opt44 = 21801;
    double tolerance48 = 1e-5;  // used: fuzzy value of the one retry after a failure
    int opt68 = 22780, opt72 = 22780, opt76 = 22832, opt80 = 22832;
    int opt84 = 22922, opt88 = 23160;
    int opt92 = 23470;
    double tolerance96 = 1e-5;
    int opt104 = 23540, opt108 = 26640;
    int opt132 = 24941;
    int opt140 = 24343;
    int opt148 = 24343;
    int opt156 = 26780, opt160 = 26790;
};

struct BooleanResults {
    int n_bodies = 0;
    int* bodies = nullptr;  // released by PK_boolean_r_f
};

struct ClashOptions {
    int o_t_version = 3;
    bool logical24 = true;
    bool logical25 = true;
};

// Clash types: 1 touch at edges or vertices only; 2 tool strictly inside the target;
// 3 target strictly inside the tool; 4 tool outside, sharing face area (abutting);
// 5 coincident; 6 volumes overlap without shared boundary area; 7 volumes overlap and a
// tool face lies on the target's boundary (extrusion into a face, through cut).
struct Clash {
    int tool_index = 0;  // 0-based index in the tool list
    int type = 0;
};

namespace clash {
constexpr int touch = 1;
constexpr int tool_inside = 2;
constexpr int target_inside = 3;
constexpr int abut = 4;
constexpr int coincident = 5;
constexpr int overlap = 6;
constexpr int overlap_on_boundary = 7;
}  // namespace clash

struct Axis {
    double location[3] = {0, 0, 0};
    double axis[3] = {0, 0, 1};
};

struct DeleteRedundantOptions {
    int o_t_version = 2;
    int token4 = 24343;
    int token8 = 24351;
    int token12 = 23156;
    bool logical16 = false;
    double tolerance24 = 0.0;
    double value32 = 0.0;
    double value40 = 0.0;
};

}  // namespace pkx

// Target combined with the tools by the options' function (null: unite). The tools
// are consumed; a subtract that cuts the target in pieces gives one body per piece.
// An empty result, a result failing its check or an OCCT failure is refused with
// err::modelling_failure. `tracking` may be null; it comes back empty.
int PK_BODY_boolean_2(int target, int n_tools, const int* tools, const pkx::BooleanOptions* options,
                      pkx::TrackResults* tracking, pkx::BooleanResults* results);
int PK_boolean_r_f(pkx::BooleanResults* results);
// Releases a tracking result of a body operation; the same as PK_ENTITY_track_r_f.
int PK_TOPOL_track_r_f(pkx::TrackResults* tracking);
// Union of the target with the tools; pieces that do not touch stay separate bodies.
int PK_BODY_unite_bodies(int target, int n_tools, const int* tools, int* n_bodies, int** bodies);
// One record per tool that touches or overlaps the target (transforms must be null).
int PK_TOPOL_clash(int target, int n_tools, const int* tools, const int* transfs, const pkx::ClashOptions* options,
                   int* n_clashes, pkx::Clash** clashes);

// In place: a sheet becomes a solid, a wire a sheet; the body keeps its tag and the
// profile keeps its face and edge tags. One lateral face per profile edge; base[i]
// is lateral[i]'s edge at the far end of the sweep. Both arrays are the caller's.
int PK_BODY_sweep(int body, const double path[3], bool vertex_flag, int* n_lateral, int** lateral, int** base,
                  int* local_check);
// In place revolution about the axis by the angle (radians, at most 2 pi); base
// entities as for the sweep (none for a full turn, the ends meet).
int PK_BODY_spin(int body, const pkx::Axis* axis, double angle, bool vertex_flag, int* n_lateral, int** lateral,
                 int** base, int* local_check);

namespace pkx {

// Fields in the order the program passes them; only the fault limit is used.
struct CheckOptions {
    int o_t_version = 6;
    int max_faults = 0;  // 0: every fault
    int tokens[15] = {18284, 18291, 25942, 18303, 18311, 18321, 18331, 18341,
                      18351, 18361, 23651, 23661, 24720, 25230, 27511};
};

namespace fault {
constexpr int face = 9401;    // the face's surface, loops or orientation are wrong
constexpr int edge = 9402;    // the edge's curves disagree, or it does not meet its vertices
constexpr int vertex = 9403;  // the vertex lies off its edges or faces
constexpr int body = 9404;    // a shell is open, badly oriented or self-crossing
}  // namespace fault

struct Fault {
    int state = 0;   // a fault token
    int entity = 0;  // the face, edge or vertex at fault, or the body
};

}  // namespace pkx

// Checks the body and lists its faults (faces, then edges, vertices and the body;
// at most the options' limit). Bodies made from meshes are checked for closed,
// consistently oriented shells, and fully only on their curved faces. An error only
// when the check cannot run.
int PK_BODY_check(int body, const pkx::CheckOptions* options, int* n_faults, pkx::Fault** faults);

// Merges faces lying on one surface and edges on one curve; the oldest tag survives a
// merge. `tracking` may be null; it comes back empty.
int PK_TOPOL_delete_redundant_2(int topol, const pkx::DeleteRedundantOptions* options, pkx::TrackResults* tracking);

// ---------------------------------------------------------------------------------
// Sheets from faces, filling holes of sheets and extending sheets.
// ---------------------------------------------------------------------------------
namespace pkx {

// Fields in the order the program passes them; accepted as given (one sheet per face).
struct MakeSheetOptions {
    int o_t_version = 4;
    bool first = false;
    int token1 = 26510;
    bool second = true;
    int token2 = 26551, token3 = 23981, token4 = 23991;
};

// Only the distance is used; the tokens are accepted as given.
struct ExtendOptions {
    int o_t_version = 10;
    bool first = false;
    int token1 = 22750, token2 = 22760;
    double distance = 0;  // metres, across every listed boundary edge
    int64_t reserved1 = 0;
    int token3 = 23800, token4 = 22910, token5 = 23570, token6 = 23580, token7 = 24150, token8 = 24270;
    int64_t reserved2 = 0;
    int token9 = 24730, token10 = 24330, token11 = 25000;
};

}  // namespace pkx

// One new sheet body per face, a copy with the face's attributes (and those of its
// edges and vertices); the faces' bodies stay as they were. One tracking record per
// face: the face (class 5004), then the new sheet's face and the new body.
int PK_FACE_make_sheet_bodies(int n, const int* faces, const pkx::MakeSheetOptions* options, int* n_bodies,
                              int** bodies, pkx::TrackResults* tracking);
// Removes inner or wire loops from faces of sheets, filling the holes. Faces, bodies
// and the edges that stay keep their tags; outer loops and loops whose edges another
// face shares are refused.
int PK_LOOP_delete_from_sheet_body(int n, const int* loops);
// Grows a one-face sheet across its boundary by the options' distance; the edges must
// name the whole boundary. A plane's outline is offset with sharp corners; a curved
// face's parameter box grows by that length, except where its surface closes or ends.
// The body and the face keep their tags. A face that cannot grow, or a partial list
// of edges, leaves the sheet as it was with a failure status and the edges in the
// result. `tracking` may be null; it comes back empty.
int PK_BODY_extend(int sheet, int n, const int* edges, const pkx::ExtendOptions* options,
                   pkx::TrackResults* tracking, PK_TOPOL_local_r_t* result);
// A block as a body made from a mesh would be (facet geometry), for tests.
int PKX_BODY_create_facet_box(const double corner[3], const double size[3], int* body);
// A block with a defect, for tests of the body check: 1 its top face missing (an
// open shell), 2 its top and bottom faces' planes lifted off their edges, 3 its base
// swept sideways in its own plane (a solid without volume).
int PKX_BODY_create_broken_box(const double corner[3], const double size[3], int defect, bool facet, int* body);
