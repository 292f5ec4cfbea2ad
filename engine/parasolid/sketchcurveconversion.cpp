/*
 * Converts sketch curves on a workplane into kernel curves with parameter intervals, and these
 * into wire bodies and faces. Lines, circles and arcs are built straight from world points;
 * ellipses, elliptical arcs and free-form curves go through a NURBS curve that is moved into place
 * by a transform. A contour's curves are gathered into one wire, and a face is then made from
 * edges picked by index out of an edge list. Converted curves belong to the caller, and an empty
 * list or null means that nothing was converted.
 */
#include "engine/parasolid/sketchcurveconversion.h"

#include "engine/base/scopeguard.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/ellipticalarc2d.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/transformation.h"

#include <algorithm>

namespace zp::parasolid {

namespace {

void put(double out[3], double3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The fourth coordinate is 1 so that the plane's origin is added. The result is not divided by w,
// so the matrix must be a plain placement without perspective.
double3 toWorld(Workplane const& plane, double2 p) {
    const double4 w = plane.toWorld * double4(p.x, p.y, 0.0, 1.0);
    return {w.x, w.y, w.z};
}

// Takes over the curve: it is deleted here if either point has no parameter on it, so a caller
// must not use the tag after a null result. The interval runs from the start's parameter to the
// end's.
std::shared_ptr<PsCurveInterval> between(int curve, double3 start, double3 end) {
    const double s[3] = {start.x, start.y, start.z}, e[3] = {end.x, end.y, end.z};
    auto made = std::make_shared<PsCurveInterval>();
    made->curve = curve;
    if (PK_CURVE_parameterise_vector(curve, s, &made->interval.value[0]) != 0 ||
        PK_CURVE_parameterise_vector(curve, e, &made->interval.value[1]) != 0) {
        PK_ENTITY_delete(1, &curve);
        return nullptr;
    }
    return made;
}

// The reference direction is where the kernel starts to measure the circle's angle, and the axis
// sets which way it grows. The arc conversion depends on both.
std::optional<int> circle(double3 centre, double3 axis, double3 reference, double radius) {
    pkx::CircleSf sf;
    put(sf.basis_set.location, centre);
    put(sf.basis_set.axis, axis);
    put(sf.basis_set.ref_direction, reference);
    sf.radius = radius;
    int curve = 0;
    if (PK_CIRCLE_create(&sf, &curve) != 0) return std::nullopt;
    return curve;
}

// Turns a failed conversion into an empty list, which the contour code reads as a refusal.
std::vector<PsCurveInterval> listOf(std::shared_ptr<PsCurveInterval> const& one) {
    if (!one) return {};
    return {*one};
}

}  // namespace

std::shared_ptr<PsCurveInterval> lineCurveInterval(double3 start, double3 end) {
    const double3 along = end - start;
    // A zero length would have no direction to normalise.
    if (!(length(along) > 0)) return nullptr;
    pkx::LineSf sf;
    // The line is anchored at its end point, so that end has parameter 0. From (0, 0, 0) to (3, 0,
    // 0) the interval is -3 to 0, still rising from start to end.
    put(sf.basis_set.location, end);
    put(sf.basis_set.axis, normalize(along));
    int line = 0;
    if (PK_LINE_create(&sf, &line) != 0) return nullptr;
    return between(line, start, end);
}

std::shared_ptr<PsCurveInterval> circleCurveInterval(double3 centre, double3 axis, double3 reference, double radius) {
    auto curve = circle(centre, axis, reference, radius);
    if (!curve) return nullptr;
    auto made = std::make_shared<PsCurveInterval>();
    made->curve = *curve;
    // A full circle has no end points to measure, so the kernel's own interval for the curve is
    // taken.
    if (PK_CURVE_ask_interval(*curve, &made->interval) != 0) {
        PK_ENTITY_delete(1, &*curve);
        return nullptr;
    }
    return made;
}

std::shared_ptr<PsCurveInterval> arcCurveInterval(double3 centre, double3 start, double3 end, double3 axis,
                                                  double3 reference, double radius) {
    auto curve = circle(centre, axis, reference, radius);
    if (!curve) return nullptr;
    return between(*curve, start, end);
}

std::vector<PsCurveInterval> nurbs2DtoParasolid(bool reversed, std::shared_ptr<Nurbs2D> const& nurbs,
                                                double4x4 const& toWorld) {
    if (!nurbs) return {};
    // This changes the shared sketch curve itself, and comes before the kernel curve is built from
    // it.
    nurbs->normaliseKnots();
    int curve = nurbs->parasolidCurve();
    if (curve == 0) return {};
    int transf = createTransf(toWorld);
    ScopeGuard removeTransf([&] {
        if (transf) PK_ENTITY_delete(1, &transf);
    });
    // Reversing makes a second curve. The first is deleted whether or not that worked, so one tag
    // at most is left to look after.
    if (reversed) {
        int turned = 0;
        const int code = PK_CURVE_make_curve_reversed(curve, &turned);
        PK_ENTITY_delete(1, &curve);
        if (code != 0) {
            logError(__FILE__, __LINE__);
            return {};
        }
        curve = turned;
    }
    pkx::GeomTransformOptions options;
    options.tolerance = 1e-8;
    options.second = true;
    // The curve is moved in place and keeps its tag. A transform that could not be created is
    // caught here, so the curve is deleted on that path as well.
    if (transf == 0 || PK_GEOM_transform_2(1, &curve, transf, 1e-8, &options, nullptr, nullptr) != 0) {
        logError(__FILE__, __LINE__);
        PK_ENTITY_delete(1, &curve);
        return {};
    }
    PsCurveInterval made;
    made.curve = curve;
    // Asked last, so that the interval belongs to the curve as reversed and moved.
    if (PK_CURVE_ask_interval(curve, &made.interval) != 0) {
        logError(__FILE__, __LINE__);
        PK_ENTITY_delete(1, &curve);
        return {};
    }
    return {made};
}

// Pieces that replace a curve crossing itself. Empty covers both a curve without crossings and a
// repair that failed; the caller then keeps the curve it had.
std::vector<PsCurveInterval> fixSelfIntersections(int curve) {
    pkx::FindSelfIntOptions findOptions;
    pkx::SelfInts found;
    // Each guard is set before its kernel call, so the results are released on the early returns
    // too.
    ScopeGuard releaseFound([&] { PK_CURVE_self_ints_f(&found); });
    if (PK_CURVE_find_self_int(curve, &findOptions, &found) != 0 || found.n_self_ints == 0) return {};
    pkx::FixSelfIntOptions fixOptions;
    pkx::FixSelfIntResults fixed;
    ScopeGuard releaseFixed([&] { PK_CURVE_fix_self_int_r_f(&fixed); });
    if (PK_CURVE_fix_self_int(curve, &found, &fixOptions, &fixed) != 0) return {};
    std::vector<PsCurveInterval> pieces;
    if (fixed.status == pkx::token::self_int_fixed)
        for (int i = 0; i < fixed.n_pieces; ++i) {
            const pkx::FixedPiece& piece = fixed.pieces[i];
            if (piece.status != 24060 && piece.status != 24061) continue;
            PsCurveInterval kept;
            kept.curve = piece.curve;
            if (PK_CURVE_ask_interval(piece.curve, &kept.interval) != 0) continue;
            pieces.push_back(kept);
        }
    if (!pieces.empty()) {
        // The kernel can list the input curve among the pieces. It is taken out, and if it was the
        // only one the list becomes empty and the caller falls back on the original.
        auto self = std::find_if(pieces.begin(), pieces.end(), [&](PsCurveInterval const& p) { return p.curve == curve; });
        if (self != pieces.end()) pieces.erase(self);
    }
    return pieces;
}

std::vector<PsCurveInterval> geometry2DToParasolid(std::shared_ptr<Geometry2D> const& curve,
                                                   std::shared_ptr<Workplane> const& workplane) {
    if (!curve || !workplane) return {};
    Workplane const& plane = *workplane;
    // Flipping the axis makes a circle or arc run the other way round. Segments and polylines take
    // their direction from the order of their points, and the NURBS conversions are given the
    // flag.
    const double3 axis = curve->isReversed ? -plane.normal : plane.normal;
    if (auto s = std::dynamic_pointer_cast<Segment2D>(curve))
        return listOf(lineCurveInterval(toWorld(plane, s->startPoint), toWorld(plane, s->endPoint)));
    if (auto c = std::dynamic_pointer_cast<Circle2D>(curve))
        return listOf(circleCurveInterval(toWorld(plane, c->center), axis, plane.xAxis, c->radius));
    if (auto a = std::dynamic_pointer_cast<Arc2D>(curve)) {
        const double3 centre = toWorld(plane, a->center), start = toWorld(plane, a->startPoint);
        const double3 towardsStart = start - centre;
        if (!(length(towardsStart) > 0)) return {};
        // With the reference pointing at the start, the arc begins at angle 0 and its end lies at
        // a positive angle. From (1, 0) to (0, 1) about the origin that is 0 to a quarter turn;
        // with the axis flipped it is 0 to three quarters.
        return listOf(arcCurveInterval(centre, start, toWorld(plane, a->endPoint), axis, normalize(towardsStart), a->radius));
    }
    if (auto p = std::dynamic_pointer_cast<Polyline2D>(curve)) {
        std::vector<PsCurveInterval> pieces;
        // A segment that gives no curve, such as one of zero length, is passed over, and the
        // remaining ones are still returned.
        for (Segment2D const& s : p->getSegments())
            if (auto piece = lineCurveInterval(toWorld(plane, s.startPoint), toWorld(plane, s.endPoint)))
                pieces.push_back(*piece);
        return pieces;
    }
    if (auto n = std::dynamic_pointer_cast<Nurbs2D>(curve)) {
        auto made = nurbs2DtoParasolid(curve->isReversed, n, plane.toWorld);
        if (made.empty()) return made;
        // Only free-form sketch curves are searched for crossings; the ellipse conversions below
        // skip this step.
        auto pieces = fixSelfIntersections(made.front().curve);
        return pieces.empty() ? made : pieces;
    }
    if (auto e = std::dynamic_pointer_cast<Ellipse2D>(curve))
        return nurbs2DtoParasolid(curve->isReversed, Nurbs2D::makeNurbs2DFromEllipse2D(e), plane.toWorld);
    if (auto e = std::dynamic_pointer_cast<EllipticalArc2D>(curve))
        return nurbs2DtoParasolid(curve->isReversed, Nurbs2D::makeNurbs2DFromEllipticalArc2D(e), plane.toWorld);
    return {};
}

// A wire from a single curve, limited to the interval; 0 on failure, which is logged.
int makeWireBody(int curve, PK_INTERVAL_s interval) {
    pkx::WireBodyOptions options;
    int body = 0, n = 0;
    int* edges = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(edges); });
    if (PK_CURVE_make_wire_body_2(1, &curve, &interval, &options, &body, &n, &edges) != 0) {
        logError(__FILE__, __LINE__);
        return 0;
    }
    return body;
}

WireBody makeWireBodyFromCurves(std::vector<int> const& curves, std::vector<PK_INTERVAL_s> const& intervals) {
    if (curves.empty() || curves.size() != intervals.size()) return {};
    pkx::WireBodyOptions options;
    // A contour with holes consists of separate loops, and they have to fit into one body.
    options.allow_disjoint = true;
    options.fourth = true;
    WireBody result;
    int n = 0;
    int* edges = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(edges); });
    if (PK_CURVE_make_wire_body_2(int(curves.size()), curves.data(), intervals.data(), &options, &result.body, &n,
                                  &edges) != 0) {
        logError(__FILE__, __LINE__);
        return {};
    }
    // Copied out before the guard frees the kernel's array. Callers pick edges by their place in
    // this list.
    result.edges.assign(edges, edges + n);
    return result;
}

// The outer curves come first, then the loops in order unless `outerOnly` is set. One sketch curve
// can give several kernel curves, a polyline one for each usable segment, so positions here do not
// match positions in the contour.
WireBody makeWireBodyFromContour(Contour const& contour, std::shared_ptr<Workplane> const& workplane, bool outerOnly) {
    std::vector<int> curves;
    std::vector<PK_INTERVAL_s> intervals;
    // The wire's edges own copies: the converted curves would only stay behind.
    ScopeGuard removeCurves([&] {
        if (!curves.empty()) PK_ENTITY_delete(int(curves.size()), curves.data());
    });
    auto convert = [&](Contour::Curves const& list) {
        for (auto const& c : list) {
            auto pieces = geometry2DToParasolid(c, workplane);
            // One curve that cannot be converted refuses the whole contour, as a wire with a gap
            // would not bound a face.
            if (pieces.empty()) return false;
            for (auto const& p : pieces) {
                curves.push_back(p.curve);
                intervals.push_back(p.interval);
            }
        }
        return true;
    };
    if (!convert(contour.curves)) return {};
    if (!outerOnly)
        for (auto const& loop : contour.loops)
            if (!convert(loop)) return {};
    return makeWireBodyFromCurves(curves, intervals);
}

std::shared_ptr<int> makeFacesFromWire(std::vector<int> const& edges, std::vector<int> const& indices) {
    std::vector<int> picked;
    // Indices outside the edge list are skipped; null is returned only when none are left.
    for (int index : indices)
        if (index >= 0 && size_t(index) < edges.size()) picked.push_back(edges[size_t(index)]);
    if (picked.empty()) return nullptr;
    const size_t n = picked.size();
    // A plain array, because std::vector<bool> packs its values and has no bool pointer to give to
    // the kernel.
    std::unique_ptr<bool[]> senses(new bool[n]);
    std::vector<int> sharedLoop(n), faces(n, 0);
    for (size_t i = 0; i < n; ++i) {
        senses[i] = true;
        // Links each edge to the one before it: three edges give -1, 0, 1. They all belong to one
        // loop, so only `faces[0]` is used below.
        sharedLoop[i] = int(i) - 1;
    }
    if (PK_EDGE_make_faces_from_wire(int(n), picked.data(), senses.get(), sharedLoop.data(), faces.data()) != 0) {
        logError(__FILE__, __LINE__);
        return nullptr;
    }
    int check = 0;
    // The new face has a boundary but no surface until one is fitted to its edges. The fit can
    // return 0 and still report a bad result through `check`, so both are tested.
    if (PK_FACE_attach_surf_fitting(faces[0], true, &check) != 0 || check == 18103) {
        logError(__FILE__, __LINE__);
        return nullptr;
    }
    return std::make_shared<int>(faces[0]);
}

}  // namespace zp::parasolid
