// Loft start vertices, sweep path orientation, imprints and the guide lines drawn
// while they are found.
#include "engine/parasolid/profilealignment.h"

#include "engine/base/scopeguard.h"
#include "engine/element.h"
#include "engine/engine.h"
#include "engine/geometry3d/circle3d.h"
#include "engine/geometry3d/nurbs3d.h"
#include "engine/parasolid/parasolidcurves.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidqueries.h"
#include "kernel/pkedits.h"

#include <algorithm>
#include <cmath>

namespace zp::parasolid {

namespace {

// Compared with absolute cosines, so chords up to about 53 degrees apart can be paired, whichever
// way each runs. The same limit later decides whether the joins between two matched edges count as
// straight.
constexpr double parallelCosine = 0.6;
// 1 - 2^-23: a signed cosine this close to 1 counts as exactly parallel.
constexpr double exactlyParallel = 0.9999998807907104;

// Cosines this close count as the same when pairs are ranked.
constexpr double sameCosine = 1e-9;

// One candidate match: `first` and `second` are positions in the edge lists of the first and
// second face, not kernel tags. `cosine` is stored without its sign, so it lies between 0.6 and 1
// up to rounding.
struct EdgePair {
    size_t first, second;
    double cosine;
    double apart;  // distance between the two chords' middles
};

// Nothing for an edge without two end points, such as a full circle, or one whose ends coincide.
// The negated comparison also turns away a NaN length, so the result is a real unit vector.
std::optional<double3> chordDirection(int edge) {
    const std::vector<double3> ends = edgeEndPoints(edge);
    if (ends.size() != 2) return std::nullopt;
    const double3 d = ends[1] - ends[0];
    if (!(length(d) > 0)) return std::nullopt;
    return normalize(d);
}

// The middle of the straight chord, not a point on a curved edge. It needs only the two end
// points, so an edge that has a chord direction has a middle too; the pairing below relies on that
// when it reads both.
std::optional<double3> chordMiddle(int edge) {
    const std::vector<double3> ends = edgeEndPoints(edge);
    if (ends.size() != 2) return std::nullopt;
    return (ends[0] + ends[1]) * 0.5;
}

// The face's centre of mass as the kernel computes it, so it moves with the shape of the face and
// not with how many vertices its boundary has.
std::optional<double3> faceCentre(int face) {
    double amount = 0, mass = 0, centre[3] = {0, 0, 0};
    if (PK_TOPOL_eval_mass_props(1, &face, 0.99, nullptr, &amount, &mass, centre, nullptr, nullptr) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    return double3{centre[0], centre[1], centre[2]};
}

// The vertex of the face whose direction from the face's centre is nearest the
// direction of `from` from its own face's centre; 0 when none can be told.
int alignedVertex(int fromFace, int from, int face, std::vector<int> const& vertices) {
    const auto fromCentre = faceCentre(fromFace), centre = faceCentre(face);
    const auto fromPoint = vertexPoint(from);
    // A vertex lying on its own face's centre gives no direction to compare, so no match can be
    // told.
    if (!fromCentre || !centre || !fromPoint || !(length(*fromPoint - *fromCentre) > 0)) return 0;
    const double3 direction = normalize(*fromPoint - *fromCentre);
    int best = 0;
    // Below the lowest possible cosine of -1, so the first usable vertex is taken even if it lies
    // on the opposite side.
    double bestCosine = -2;
    for (int v : vertices) {
        const auto p = vertexPoint(v);
        if (!p || !(length(*p - *centre) > 0)) continue;
        const double cosine = dot(direction, normalize(*p - *centre));
        // A later vertex must win by more than the tolerance, so ties go to the one listed first
        // and rounding does not decide. For the direction (1, 0, 0) and a square's corners at (1,
        // 1), (-1, 1), (-1, -1) and (1, -1) about its centre, the cosines are 0.71, -0.71, -0.71
        // and 0.71, and the first corner stays.
        if (cosine > bestCosine + sameCosine) bestCosine = cosine, best = v;
    }
    return best;
}

// Imprints the vertex a closed profile starts at: a circle's point along its reference
// direction, a free-form curve's first control point.
void imprintStart(int face, std::vector<int>& out) {
    // Only the first edge is looked at. A curve that is neither a circle nor free-form adds
    // nothing to `out`, while an imprint that fails adds a 0, so a caller has to check both the
    // count and the value.
    const std::vector<int> edges = faceEdges(face);
    const auto inside = faceInteriorPointAndNormal(face);
    if (edges.empty() || !inside) return;
    const std::shared_ptr<Geometry3D> curve = edgeCurveWithFinSense(edges.front(), inside->second);
    // A circle centred at (2, 0, 0) with radius 3 and reference direction (1, 0, 0) is imprinted
    // at (5, 0, 0).
    if (auto circle = std::dynamic_pointer_cast<Circle3D>(curve))
        out.push_back(imprintPointOnEdge(edges.front(), circle->center + circle->refDirection * circle->radius));
    else if (auto nurbs = std::dynamic_pointer_cast<Nurbs3D>(curve)) {
        const std::vector<double3> points = nurbs->controlPoints();
        if (!points.empty()) out.push_back(imprintPointOnEdge(edges.front(), points.front()));
    }
}

}  // namespace

// Three cases: both profiles without vertices, one without, or both with corners. The first two
// change the model, since a start vertex is imprinted on each closed profile; the last only reads
// it and compares edges.
std::vector<int> matchLoftStartVertices(int firstFace, int secondFace,
                                        std::shared_ptr<AtomicDrawableGeometry> const& drawable) {
    const std::vector<int> verticesA = faceVertices(firstFace), verticesB = faceVertices(secondFace);
    if (verticesA.empty() && verticesB.empty()) {
        const std::vector<int> edgesA = faceEdges(firstFace), edgesB = faceEdges(secondFace);
        if (edgesA.empty() || edgesB.empty()) return {};
        // Both faces are tested before either is imprinted, so a face without a usable interior
        // point leaves the other one unchanged too.
        if (!faceInteriorPointAndNormal(firstFace) || !faceInteriorPointAndNormal(secondFace)) return {};
        std::vector<int> imprinted;
        imprintStart(firstFace, imprinted);
        imprintStart(secondFace, imprinted);
        return imprinted;
    }
    // A closed profile facing one with corners starts where it is imprinted, the other
    // at its corner nearest that point about the profiles' centres.
    if (verticesA.empty() || verticesB.empty()) {
        const bool firstClosed = verticesA.empty();
        const int closedFace = firstClosed ? firstFace : secondFace, otherFace = firstClosed ? secondFace : firstFace;
        std::vector<int> imprinted;
        imprintStart(closedFace, imprinted);
        // Anything but one real vertex means the closed profile has no known start, and the corner
        // search would have nothing to measure from.
        if (imprinted.size() != 1 || imprinted[0] == 0) return {};
        const int corner = alignedVertex(closedFace, imprinted[0], otherFace, firstClosed ? verticesB : verticesA);
        if (!corner) return {};
        // The caller expects the first face's vertex first, whichever of the two was the closed
        // one.
        return firstClosed ? std::vector<int>{imprinted[0], corner} : std::vector<int>{corner, imprinted[0]};
    }

    const std::vector<int> edgesA = faceEdges(firstFace), edgesB = faceEdges(secondFace);
    // These lists run in step with the edge lists: an edge without a chord keeps an empty entry,
    // so index i means the same edge in each.
    std::vector<std::optional<double3>> dirA, dirB, midA, midB;
    for (int e : edgesA) dirA.push_back(chordDirection(e)), midA.push_back(chordMiddle(e));
    for (int e : edgesB) dirB.push_back(chordDirection(e)), midB.push_back(chordMiddle(e));
    std::vector<EdgePair> pairs;
    for (size_t i = 0; i < edgesA.size(); ++i) {
        if (!dirA[i]) continue;
        for (size_t j = 0; j < edgesB.size(); ++j) {
            if (!dirB[j]) continue;
            const double signedCosine = dot(*dirA[i], *dirB[j]);
            if (std::abs(signedCosine) >= parallelCosine)
                pairs.push_back({i, j, std::abs(signedCosine), length(*midB[j] - *midA[i])});
            // The test uses the signed cosine: a partner running the same way ends the scan for
            // this edge, while one running the opposite way, at -1, does not.
            if (signedCosine >= exactlyParallel) break;
        }
    }
    if (pairs.empty()) return {};
    // The most nearly parallel pair; of equally parallel pairs the nearest, so a profile
    // with parallel sides on either side of its centre pairs the side facing the other's edge.
    double best = 0;
    // The best cosine is found first, then the nearest pair within the tolerance of it. Pairs at
    // cosine 1 that lie 5 and 3 apart give the one at 3; a pair at 0.9 is out even if it is only 1
    // apart. The best pair itself passes the test, so `chosen` is set after the loop.
    for (EdgePair const& p : pairs) best = std::max(best, p.cosine);
    const EdgePair* chosen = nullptr;
    for (EdgePair const& p : pairs)
        if (p.cosine >= best - sameCosine && (!chosen || p.apart < chosen->apart)) chosen = &p;
    const int edgeA = edgesA[chosen->first], edgeB = edgesB[chosen->second];
    const std::vector<int> endsA = edgeVertices(edgeA), endsB = edgeVertices(edgeB);
    if (endsA.size() != 2 || endsB.size() != 2) return {};
    const auto a0 = vertexPoint(endsA[0]), a1 = vertexPoint(endsA[1]);
    const auto b0 = vertexPoint(endsB[0]), b1 = vertexPoint(endsB[1]);
    if (!a0 || !a1 || !b0 || !b1) return {};
    addDebugLine(*a0, *a1, drawable);
    addDebugLine(*b0, *b1, drawable);
    const double3 d1 = normalize(*b0 - *a0), d2 = normalize(*b1 - *a1);
    // Joins of the first and of the last ends that cross pair the first end with the last.
    const bool straight = std::abs(dot(d1, d2)) >= parallelCosine;
    // For a first edge from (0, 0, 0) to (1, 0, 0) and a second from (1, 0, 1) to (0, 0, 1), the
    // joins run along (1, 0, 1) and (-1, 0, 1). Their dot product is 0, so the first edge's start
    // is paired with the second's end.
    return {endsA[0], straight ? endsB[0] : endsB[1]};
}

// Only the two ends of the wire's first edge are compared with the point, not the ends of the
// whole wire. The wire is changed in place.
std::optional<WireOrientation> orientWireFromPoint(int wire, double3 point) {
    int edge = 0;
    if (PK_BODY_ask_first_edge(wire, &edge) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    int vertices[2] = {0, 0};
    if (PK_EDGE_ask_vertices(edge, vertices) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    // A closed edge has no vertices and so no end to start from.
    if (vertices[0] == 0 || vertices[1] == 0) return std::nullopt;
    const auto p0 = vertexPoint(vertices[0]), p1 = vertexPoint(vertices[1]);
    if (!p0 || !p1) return std::nullopt;
    WireOrientation result;
    // At equal distances the edge keeps its direction.
    if (length(point - *p1) < length(point - *p0)) {
        if (PK_EDGE_reverse(edge) != 0) {
            logError(__FILE__, __LINE__);
            return std::nullopt;
        }
        // The vertices were read before the reversal, so they are swapped by hand to give the new
        // start and end.
        result.vertices = {vertices[1], vertices[0]};
        result.direction = normalize(*p0 - *p1);
    } else {
        result.vertices = {vertices[0], vertices[1]};
        result.direction = normalize(*p1 - *p0);
    }
    // Needed even when the edge was not reversed: the other edges may still run against it, and
    // this makes them follow its direction.
    if (PK_EDGE_propagate_orientation(edge) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    return result;
}

int imprintPointOnEdge(int edge, double3 point) {
    const double position[3] = {point.x, point.y, point.z};
    int pointTag = 0;
    if (PK_POINT_create(position, &pointTag) != 0) {
        logError(__FILE__, __LINE__);
        return 0;
    }
    // The point only marks the place for the imprint; it is deleted on success and on failure, and
    // the vertex is what remains.
    ScopeGuard dropPoint([&] { PK_ENTITY_delete(1, &pointTag); });
    int vertex = 0;
    if (PK_EDGE_imprint_point(edge, pointTag, &vertex) != 0) {
        logError(__FILE__, __LINE__);
        return 0;
    }
    return vertex;
}

bool reverseBodyOrientation(int body) {
    if (PK_BODY_reverse_orientation(body) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    return true;
}

void addDebugLine(double3 a, double3 b, std::shared_ptr<AtomicDrawableGeometry> const& drawable) {
    if (!drawable) return;
    auto const& settings = Engine::shared().configuration;
    const float3 from{float(a.x), float(a.y), float(a.z)}, to{float(b.x), float(b.y), float(b.z)};
    // Both appends happen under one lock, so another thread that takes the same lock does not see
    // the line without its end marker.
    std::lock_guard lock(drawable->mutex);
    drawable->geometry->append(
        DrawablePolyline(ZephanId(255, 65535, 65535), settings.edgeColor, 2 * settings.lineWidth, 0, {from, to}));
    drawable->geometry->append(MeshSymbolVertex{to, 3});
}

}  // namespace zp::parasolid
