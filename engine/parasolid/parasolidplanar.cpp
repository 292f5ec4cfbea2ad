// The planar wire offset and the projection onto a plane, through the kernel's
// wire offset and curve projection.
#include "engine/parasolid/parasolidplanar.h"

#include "engine/base/scopeguard.h"
#include "engine/geometry3d/geometry3d.h"
#include "engine/localization.h"
#include "engine/parasolid/parasolidcurves.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/parasolid/sketchcurveconversion.h"
#include "kernel/pkplanar.h"

namespace zp::parasolid {

namespace {

// Mode 1 has no case of its own: it reaches round through the default, as does a number not listed
// here.
int cornerToken(int mode) {
    switch (mode) {
    case 2: return pkx::token::wire_offset_sharp;
    case 3: return pkx::token::wire_offset_chamfer;
    default: return pkx::token::wire_offset_round;
    }
}

void toArray(double3 v, double out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// A curve with the parameter range of it that the edge covers. The curve alone may run on past the
// edge's ends.
struct CurvePiece {
    int curve = 0;
    PK_INTERVAL_s interval{{0, 0}};
};

// The edge's curve and interval appended; false when the kernel fails.
bool appendEdgeCurve(int edge, std::vector<CurvePiece>& pieces) {
    int curve = 0, curveClass = 0;
    double ends[2][3] = {};
    PK_INTERVAL_s interval{{0, 0}};
    bool sense = true;
    if (PK_EDGE_ask_geometry(edge, true, &curve, &curveClass, ends, &interval, &sense) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    // An edge that reports no curve adds nothing but still counts as success, so there can be
    // fewer pieces than edges.
    if (curve != 0) pieces.push_back({curve, interval});
    return true;
}

// Walks the loops of the face and the edges of each loop. On failure the pieces appended so far
// stay in the list, so the caller must drop it. An edge shared by two chosen faces is appended
// once for each.
bool appendFaceCurves(int face, std::vector<CurvePiece>& pieces) {
    int nLoops = 0;
    int* loops = nullptr;
    // The guard holds the pointer by reference and so frees what the kernel stored after this
    // line; on an early failure it may still be null.
    ScopeGuard freeLoops([&] { PK_MEMORY_free(loops); });
    if (PK_FACE_ask_loops(face, &nLoops, &loops) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    for (int i = 0; i < nLoops; ++i) {
        int nEdges = 0;
        int* edges = nullptr;
        // Declared inside the loop body, so one loop's edge array is freed before the next is
        // asked for.
        ScopeGuard freeEdges([&] { PK_MEMORY_free(edges); });
        if (PK_LOOP_ask_edges(loops[i], &nEdges, &edges) != 0) {
            logError(__FILE__, __LINE__);
            return false;
        }
        for (int j = 0; j < nEdges; ++j)
            if (!appendEdgeCurve(edges[j], pieces)) return false;
    }
    return true;
}

}  // namespace

OffsetResult offsetPlanarWire(Contour const& contour, int cornerMode, std::shared_ptr<Workplane> const& workplane,
                              double distance) {
    OffsetResult result;
    if (!workplane) return result;
    const WireBody wire = makeWireBodyFromContour(contour, workplane, true);
    // The offset call below takes the first edge of the wire, so an empty edge list has to stop
    // here.
    if (wire.edges.empty() || wire.body == 0) return result;

    pkx::WireOffsetOptions options;
    options.corner = options.corner48 = cornerToken(cornerMode);
    double normal[3];
    toArray(workplane->normal, normal);
    int nBodies = 0;
    int* bodies = nullptr;
    pkx::TrackResults tracking;
    // Set up before the kernel call so that both the failure and the success path release. It
    // frees the array of body tags, not the bodies.
    ScopeGuard release([&] {
        PK_ENTITY_track_r_f(&tracking);
        PK_MEMORY_free(bodies);
    });
    if (PK_BODY_offset_planar_wire(wire.body, wire.edges.front(), distance, normal, &options, &nBodies, &bodies,
                                   &tracking) != 0) {
        logError(__FILE__, __LINE__);
        result.error = Localization::localized("Invalid Offset Operation");
        return result;
    }
    // Edges for which no engine curve can be made are left out without an error, so the result may
    // hold fewer curves than the offset bodies have edges.
    for (int i = 0; i < nBodies; ++i)
        for (int edge : bodyEdges(bodies[i]))
            if (auto curve = edgeCurve(edge, workplane->normal)) result.curves.push_back(curve);
    return result;
}

std::vector<std::shared_ptr<Geometry3D>> projectFacesAndEdgesToPlane(std::vector<ZephanId> const& faces,
                                                                     std::vector<ZephanId> const& edges,
                                                                     Workplane const& workplane) {
    std::vector<std::shared_ptr<Geometry3D>> projected;
    // The plane takes the workplane's origin, normal and x axis, so the two share one frame.
    pkx::PlaneSf planeSf;
    toArray(workplane.origin, planeSf.basis_set.location);
    toArray(workplane.normal, planeSf.basis_set.axis);
    toArray(workplane.xAxis, planeSf.basis_set.ref_direction);
    int plane = 0;
    if (PK_PLANE_create(&planeSf, &plane) != 0) {
        logError(__FILE__, __LINE__);
        return projected;
    }
    // Guards run in reverse order of declaration: the sheet made from this plane is deleted first,
    // then the plane.
    ScopeGuard deletePlane([&] { PK_ENTITY_delete(1, &plane); });
    const double box[4] = {-10, 10, -10, 10};
    // The projection is given this sheet body as its target; the plane is needed to make it.
    int sheet = 0;
    if (PK_SURF_make_sheet_body(plane, box, &sheet) != 0) {
        logError(__FILE__, __LINE__);
        return projected;
    }
    ScopeGuard deleteSheet([&] { PK_ENTITY_delete(1, &sheet); });

    std::vector<CurvePiece> pieces;
    // One failed face or edge gives up the whole projection with an empty list, so the caller does
    // not get part of a selection.
    for (ZephanId const& face : faces)
        if (!appendFaceCurves(int(face.topologyId), pieces)) return projected;
    for (ZephanId const& edge : edges)
        if (!appendEdgeCurve(int(edge.topologyId), pieces)) return projected;
    if (pieces.empty()) return projected;

    std::vector<int> curves;
    std::vector<PK_INTERVAL_s> intervals;
    // The kernel takes two parallel arrays: entry i of the intervals must belong to entry i of the
    // curves.
    for (CurvePiece const& piece : pieces) {
        curves.push_back(piece.curve);
        intervals.push_back(piece.interval);
    }
    pkx::ProjectOptions options;
    toArray(workplane.normal, options.direction);
    pkx::ProjectResults results;
    pkx::TrackResults tracking;
    ScopeGuard release([&] {
        PK_ENTITY_track_r_f(&tracking);
        PK_CURVE_project_r_f(&results);
    });
    if (PK_CURVE_project(int(curves.size()), curves.data(), intervals.data(), 1, &sheet, &options, &results,
                         &tracking) != 0) {
        logError(__FILE__, __LINE__);
        return projected;
    }
    // The engine curves copy what they need: the pieces do not outlive the call.
    ScopeGuard deletePieces([&] {
        // This guard is declared after the one that frees the results and so runs before it, while
        // the array of pieces can still be read. The local list hides the outer one of the same
        // name: it holds the projected curves to delete, not the source curves, which belong to
        // the model.
        std::vector<int> pieces;
        for (int i = 0; i < results.n_pieces; ++i) pieces.push_back(results.pieces[i].curve);
        if (!pieces.empty()) PK_ENTITY_delete(int(pieces.size()), pieces.data());
    });
    // A kernel failure inside this loop ends it but keeps the curves already converted, unlike the
    // failures above, which return an empty list.
    for (int i = 0; i < results.n_pieces; ++i) {
        pkx::ProjectedPiece const& piece = results.pieces[i];
        bool isCurve = false;
        if (PK_ENTITY_is_curve(piece.curve, &isCurve) != 0) {
            logError(__FILE__, __LINE__);
            break;
        }
        // Not every piece has to be a curve: a straight edge running along the normal, for
        // example, projects to a single point.
        if (!isCurve) continue;
        int curveClass = 0;
        double ends[2][3] = {};
        int fin = 0;
        // With no derivatives asked for, each evaluation writes one position, which fits one row
        // of the array.
        if (PK_ENTITY_ask_class(piece.curve, &curveClass) != 0 || PK_CURVE_eval(piece.curve, piece.start, 0, &ends[0]) != 0 ||
            PK_CURVE_eval(piece.curve, piece.end, 0, &ends[1]) != 0 || PK_CURVE_ask_fin(piece.curve, &fin) != 0) {
            logError(__FILE__, __LINE__);
            break;
        }
        // A piece with no fin keeps this value and so counts as running along its curve.
        bool sense = true;
        if (fin != 0 && PK_FIN_is_positive(fin, &sense) != 0) {
            logError(__FILE__, __LINE__);
            break;
        }
        // The piece's own start and end parameters go along as the interval, since the projected
        // curve can be longer than the piece.
        if (auto curve = makeGeometry3D(piece.curve, piece.curve, sense, curveClass,
                                        {ends[0][0], ends[0][1], ends[0][2]}, {ends[1][0], ends[1][1], ends[1][2]},
                                        workplane.normal, {piece.start, piece.end}))
            projected.push_back(curve);
    }
    return projected;
}

}  // namespace zp::parasolid
