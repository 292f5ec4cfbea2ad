/*
 * Turns the edges and loops of kernel bodies into the engine's 3D curves. An edge's curve, ends,
 * interval and sense are read into an EdgeGeometry, the sense is corrected by the fin through
 * which the edge is seen, and makeGeometry3D builds a circle, arc, segment or NURBS from the
 * result. The loop functions repeat this fin by fin and mark wire edges, while otherFaceLoops
 * lists a face's loops with their types for the contour code. Kernel arrays are freed by scope
 * guards, and a curve that cannot be built comes back as null and is left out of the lists.
 */
#include "engine/parasolid/parasolidcurves.h"

#include "engine/base/log.h"
#include "engine/base/scopeguard.h"
#include "engine/geometry3d/arc3d.h"
#include "engine/geometry3d/circle3d.h"
#include "engine/geometry3d/nurbs3d.h"
#include "engine/geometry3d/segment3d.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidlog.h"
#include "kernel/pk.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace zp::parasolid {

namespace {

constexpr double kAligned = 0.9999998807907104;  // 1 - 2^-23

double3 vec(const double v[3]) { return {v[0], v[1], v[2]}; }

bool askGeometry(int edge, EdgeGeometry& out) {
    double ends[2][3] = {};
    PK_INTERVAL_s interval{{0, 0}};
    out.edge = edge;
    if (PK_EDGE_ask_geometry(edge, true, &out.curve, &out.curveClass, ends, &interval, &out.sense) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    out.start = vec(ends[0]);
    out.end = vec(ends[1]);
    out.interval = {interval.value[0], interval.value[1]};
    return true;
}

// Flips the sense in place for a negative fin, so it must run once, after askGeometry has set it;
// a second call would undo the first.
bool applyFinSense(int fin, EdgeGeometry& out) {
    bool positive = true;
    if (PK_FIN_is_positive(fin, &positive) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    if (!positive) out.sense = !out.sense;
    return true;
}

std::shared_ptr<Geometry3D> fromGeometry(EdgeGeometry const& g, double3 referenceNormal) {
    return makeGeometry3D(g.edge, g.curve, g.sense, g.curveClass, g.start, g.end, referenceNormal, g.interval);
}

}  // namespace

std::shared_ptr<Geometry3D> makeGeometry3D(int kernelTag, int curve, bool sense, int curveClass, double3 start,
                                           double3 end, double3 referenceNormal, std::array<double, 2> interval) {
    std::shared_ptr<Geometry3D> made;
    if (curveClass == pkx::cls::circle) {
        pkx::CircleSf sf;
        if (PK_CIRCLE_ask(curve, &sf) != 0) {
            logError(__FILE__, __LINE__);
            return nullptr;
        }
        const double3 centre = vec(sf.basis_set.location), axis = vec(sf.basis_set.axis);
        // Coinciding ends mean a closed edge, hence a full circle; an arc between them would have
        // no extent.
        if (distance(start, end) < 1e-8) {
            made = std::make_shared<Circle3D>(centre, axis, sf.radius, vec(sf.basis_set.ref_direction));
        } else {
            const bool aligned = dot(axis, referenceNormal) >= kAligned;
            // Start and end are kept when sense and alignment agree, both true or both false, and
            // are swapped when just one holds. With a true sense and an axis opposite to the
            // reference normal, the arc runs from end to start.
            const bool forward = sense == aligned;
            made = std::make_shared<Arc3D>(centre, axis, sf.radius, forward ? start : end, forward ? end : start);
        }
        made->isReversed = !sense;
    } else if (curveClass == pkx::cls::line) {
        // A line this short has no usable direction, so callers must be ready for null.
        if (distance(start, end) < 1e-8) return nullptr;
        // A reversed line is expressed by swapping its ends, so isReversed is not set as it is for
        // the other kinds.
        made = sense ? std::make_shared<Segment3D>(start, end) : std::make_shared<Segment3D>(end, start);
    } else {
        // Every class other than circle and line ends up here, as a B-curve limited to the edge's
        // interval.
        auto nurbs = Nurbs3D::makeNormalisedParasolidBCurve(curve, PK_INTERVAL_s{{interval[0], interval[1]}});
        if (!nurbs) return nullptr;
        nurbs->isReversed = !sense;
        made = nurbs;
    }
    made->kernelTag = kernelTag;
    // Looked up on the edge, not on its curve; this is how identities set on imprinted sheet edges
    // reach the contours.
    made->zephanId = getEntityZephanId(kernelTag);
    return made;
}

bool edgeGeometry(int edge, EdgeGeometry& out) {
    if (!askGeometry(edge, out)) return false;
    int fin = 0;
    if (PK_EDGE_ask_first_fin(edge, &fin) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    // An edge without fins keeps its own sense; otherwise the first fin decides.
    return fin == 0 || applyFinSense(fin, out);
}

bool finEdgeGeometry(int fin, EdgeGeometry& out) {
    int edge = 0;
    if (PK_FIN_ask_edge(fin, &edge) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    return askGeometry(edge, out) && applyFinSense(fin, out);
}

std::shared_ptr<Geometry3D> edgeCurveWithFinSense(int edge, double3 referenceNormal) {
    EdgeGeometry g;
    return edgeGeometry(edge, g) ? fromGeometry(g, referenceNormal) : nullptr;
}

std::shared_ptr<Geometry3D> finCurve(int fin, double3 referenceNormal) {
    EdgeGeometry g;
    return finEdgeGeometry(fin, g) ? fromGeometry(g, referenceNormal) : nullptr;
}

std::shared_ptr<Geometry3D> edgeCurve(int edge, double3 referenceNormal) {
    EdgeGeometry g;
    if (!askGeometry(edge, g)) return nullptr;
    // Fixing the sense makes the result independent of the edge's sense and of its fins, so it is
    // never marked as reversed.
    g.sense = true;
    return fromGeometry(g, referenceNormal);
}

// Curves follow the order of the loop's fins, but a fin that cannot be read is skipped, so
// positions in the result need not match fin positions.
std::shared_ptr<Curves3D> loopCurves(int loop, double3 referenceNormal) {
    auto curves = std::make_shared<Curves3D>();
    int n = 0;
    int* fins = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(fins); });
    if (PK_LOOP_ask_fins(loop, &n, &fins) != 0) return curves;
    for (int i = 0; i < n; ++i) {
        int type = 0;
        if (PK_FIN_ask_type(fins[i], &type) != 0) continue;
        if (auto c = finCurve(fins[i], referenceNormal)) {
            c->isWire = type == pkx::token::fin_wire;
            curves->push_back(c);
        }
    }
    return curves;
}

std::shared_ptr<Curves3D> loopDistinctEdgeCurves(int loop, double3 referenceNormal) {
    auto curves = std::make_shared<Curves3D>();
    int n = 0;
    int* fins = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(fins); });
    if (PK_LOOP_ask_fins(loop, &n, &fins) != 0) {
        logError(__FILE__, __LINE__);
        return curves;
    }
    std::set<int> seen;
    for (int i = 0; i < n; ++i) {
        int type = 0;
        if (PK_FIN_ask_type(fins[i], &type) != 0 || type != pkx::token::fin_wire) continue;
        int edge = 0;
        // A loop runs along both sides of a wire edge and meets it twice; the first fin wins. Fins
        // on edges 1, 2, 2, 1 give the curves of 1 and 2.
        if (PK_FIN_ask_edge(fins[i], &edge) == 0 && !seen.insert(edge).second) continue;
        if (auto c = finCurve(fins[i], referenceNormal)) {
            c->isWire = true;
            curves->push_back(c);
        }
    }
    return curves;
}

// Gives an empty list when the loops cannot be asked for, but null when a loop's type cannot be
// read, so callers have to handle both. A leftOutLoop of 0 excludes nothing.
std::shared_ptr<std::vector<LoopTagType>> otherFaceLoops(int face, int leftOutLoop) {
    auto list = std::make_shared<std::vector<LoopTagType>>();
    int n = 0;
    int* loops = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(loops); });
    if (PK_FACE_ask_loops(face, &n, &loops) != 0) return list;
    for (int i = 0; i < n; ++i) {
        if (loops[i] == leftOutLoop) continue;
        int type = 0;
        if (PK_LOOP_ask_type(loops[i], &type) != 0) {
            logError(__FILE__, __LINE__);
            return nullptr;
        }
        // The range test relies on the loop types between loop_wire and loop_inner being
        // consecutive numbers; anything outside is logged and left out.
        if (type < pkx::token::loop_wire || type > pkx::token::loop_inner) {
            ::zp::logLine(::zp::LogLayer::kernel, fmt::format("LOOOP ERRORRRRRRR!!!!!!! {}", type));
            continue;
        }
        int owner = 0;
        if (PK_LOOP_ask_face(loops[i], &owner) != 0) {
            logError(__FILE__, __LINE__);
            continue;
        }
        list->push_back(LoopTagType{owner, loops[i], type});
    }
    return list;
}

}  // namespace zp::parasolid
