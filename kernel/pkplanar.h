// Kernel functions for sketching on a plane: offsetting a closed planar wire
// within its plane, and projecting curves along a direction onto a planar sheet.
// Part of the kernel interface of pk.h; lengths in metres.
#pragma once

#include "kernel/pk.h"

namespace pkx {

namespace token {
constexpr int wire_offset_round = 21220;    // corners become arcs
constexpr int wire_offset_sharp = 21221;    // corners where the offset lines meet
constexpr int wire_offset_chamfer = 21222;  // layer meaning: taken as sharp corners
}  // namespace token

// Fields in the order the program passes them; only the corner token is read.
struct WireOffsetOptions {
    int o_t_version = 2;
    int corner = token::wire_offset_sharp;
    bool logical8 = true;
    int reserved12[3] = {0, 0, 0};
    int token24 = 22226;
    int reserved28[5] = {0, 0, 0, 0, 0};
    int corner48 = token::wire_offset_sharp;
};

// Fields in the order the program passes them; the direction (a unit vector, the
// sheet's normal when zero) is read, the tokens are accepted as given.
struct ProjectOptions {
    int o_t_version = 6;
    int token4 = 26521;
    bool have_direction = true;
    double direction[3] = {0, 0, 0};
    bool logical64 = true;
    int token68 = 25160;
    int token80 = 25152, token84 = 25140;
    int token104 = 25172, token108 = 25180;
    bool logical112 = true;
    double tolerance = 1e-8;
    int token128 = 25360;
    int token132 = 25380, token136 = 25351, token140 = 25340, token144 = 26210;
    int token160 = 25370, token164 = 25520;
    int token168 = 25000;
    bool logical172 = false;
};

// One projected piece: a new orphan curve over [start, end].
struct ProjectedPiece {
    int curve = 0;
    double start = 0;
    double end = 0;
};

struct ProjectResults {
    int n_pieces = 0;
    ProjectedPiece* pieces = nullptr;
};

}  // namespace pkx

// Offsets the closed planar wire of the wire body that holds `edge` by the distance
// within its plane: a positive distance grows the region it bounds, whatever the
// wire's direction; the normal names the plane. One new wire body comes back (the
// input stays); an offset that leaves nothing (too far inwards) fails with
// err::modelling_failure and changes nothing. `tracking` may be null; it comes back empty.
int PK_BODY_offset_planar_wire(int wire, int edge, double distance, const double normal[3],
                               const pkx::WireOffsetOptions* options, int* n_bodies, int** bodies,
                               pkx::TrackResults* tracking);

// Projects each curve over its interval along the options' direction onto the plane
// of the first target (a planar sheet body). Pieces without extent (a line along the
// direction) are left out; circles seen face-on stay circles. The pieces are new
// orphan curves, the caller's to delete; released by PK_CURVE_project_r_f.
int PK_CURVE_project(int n, const int* curves, const PK_INTERVAL_s* intervals, int n_targets, const int* targets,
                     const pkx::ProjectOptions* options, pkx::ProjectResults* results, pkx::TrackResults* tracking);
int PK_CURVE_project_r_f(pkx::ProjectResults* results);
// The first fin of the edge an attached curve belongs to; 0 for an orphan curve.
int PK_CURVE_ask_fin(int curve, int* fin);
