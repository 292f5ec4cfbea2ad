// Origin snapping through the kernel's ray pick and nearest-point queries. Kernel
// answers come in each body's own coordinates and are carried into the world by
// the record's transform; derivatives go through its linear part only.
#include "engine/manipulator/originmanipulatorhelper.h"

#include "engine/atomicdatabase.h"
#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/parasolid/transformation.h"
#include "kernel/pk.h"

#include <cmath>
#include <map>

namespace zp {

namespace {

// 2 to the power -52, the spacing of doubles just above 1. Lengths and plane-to-ray products below
// it count as zero.
constexpr double kSmallestLength = 0x1p-52;
// Mostly compared with 1 minus the cosine of an angle, which makes it about 0.00045 radians, or
// 0.026 degrees. In isOrthonormal it limits the length of a difference vector instead.
constexpr double kParallel = 1e-7;

// The fourth component decides whether the translation applies: 1 for points, 0 for directions
// such as derivatives.
double3 asPoint(double4x4 const& m, double3 p) { return (m * double4(p, 1.0)).xyz(); }
double3 asDirection(double4x4 const& m, double3 v) { return (m * double4(v, 0.0)).xyz(); }
double3 vec(double const v[3]) { return {v[0], v[1], v[2]}; }

bool isIdentity(double4x4 const& m) { return m == double4x4::identity(); }

// Opposite directions count as parallel, and a vector of no length is parallel to nothing. The
// lengths are divided out, so the inputs need not be unit vectors.
bool areParallel(double3 a, double3 b) {
    const double la = simd::length(a), lb = simd::length(b);
    if (!(la >= kSmallestLength) || !(lb >= kSmallestLength)) return false;
    return std::fabs(std::fabs(simd::dot(a / la, b / lb)) - 1) < kParallel;
}

// A right-handed orthonormal frame: each axis is the cross product of the other two.
bool isOrthonormal(Workplane const& w) {
    // Comparisons with NaN are false, so a frame whose axes could not be computed is turned away
    // here too.
    return simd::length(simd::cross(w.xAxis, w.yAxis) - w.normal) < kParallel &&
           simd::length(simd::cross(w.yAxis, w.normal) - w.xAxis) < kParallel &&
           simd::length(simd::cross(w.normal, w.xAxis) - w.yAxis) < kParallel;
}

// A kernel transform for a record's matrix, deleted again when it goes; 0 for the identity.
class KernelTransf {
public:
    // A tag of 0 has two meanings, no transform needed or creation failed, and ok_ tells them
    // apart. Its initializer reads tag_, so tag_ must stay declared first.
    explicit KernelTransf(double4x4 const& m) : tag_(isIdentity(m) ? 0 : parasolid::createTransf(m)), ok_(isIdentity(m) || tag_ != 0) {}
    ~KernelTransf() {
        if (tag_ != 0) PK_ENTITY_delete(1, &tag_);
    }
    // A copy would delete the same kernel entity a second time.
    KernelTransf(const KernelTransf&) = delete;
    KernelTransf& operator=(const KernelTransf&) = delete;
    int tag() const { return tag_; }
    bool ok() const { return ok_; }

private:
    int tag_;
    bool ok_;
};

// The nearest point of the entity to the picked point, in its body's coordinates.
std::optional<pkx::VectorRange> nearestOnEntity(int entity, double4x4 const& transform, double3 picked) {
    // The picked point is in the world while the entity is in body coordinates; the transform lets
    // the kernel relate the two. Without it the query would measure from the wrong place, so a
    // failed creation ends here.
    KernelTransf transf(transform);
    if (!transf.ok()) return std::nullopt;
    const double v[3] = {picked.x, picked.y, picked.z};
    pkx::RangeVectorResults results;
    if (PK_ENTITY_range_vector(entity, transf.tag(), v, nullptr, &results) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    // Armed only after the call succeeded. It runs after the return value has been copied out, so
    // the caller never holds the kernel's array.
    ScopeGuard release([&results] { PK_ENTITY_range_vector_r_f(&results); });
    if (results.n_ranges < 1 || !results.ranges) return std::nullopt;
    return results.ranges[0];
}

// The owning body's tag through one of the kernel's ask-body calls; 0 on failure (logged).
int owningBody(int (*ask)(int, int*), int topology) {
    int body = 0;
    if (ask(topology, &body) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return 0;
    }
    return body;
}

// The lookup runs inside the database's perform. Callers ask this before highlighting, so that no
// ids are sent for a body the document does not hold.
bool hasBodyElement(int bodyTag) {
    auto& engine = Engine::shared();
    if (!engine.database) return false;
    return engine.database->perform([bodyTag](std::shared_ptr<Database> const& document) {
        return document && document->findParasolidElementByTag(bodyTag) != nullptr;
    });
}

void highlight(std::vector<ZephanId> const& ids) { Engine::shared().bridge->highlightElements(ids); }

}  // namespace

OriginManipulatorHelper::OriginManipulatorHelper(std::vector<BodiesOriginManipulatorHelper> records)
    : bodies(std::move(records)) {}

// Tries topology first and falls back to the visible workplane. Both results pass through
// alignToCurrentAxes, so the frame turns only when the new one really differs in direction.
Workplane OriginManipulatorHelper::workplaneAtPointer(Workplane const& current, TouchEvent const& event) const {
    if (auto snapped = snapToTopology(current, event)) return alignToCurrentAxes(current, *snapped);
    // Nothing was snapped to, so the highlight of an earlier snap is taken away.
    highlight({});
    const Workplane visible = Engine::shared().getVisibleWorkplane();
    const double3 d = event.rayDirection;
    const double nd = simd::dot(visible.normal, d);
    // A ray running along the plane has no single crossing point; the frame then stays as it is.
    if (!(std::fabs(nd) >= kSmallestLength)) return current;
    // t counts in lengths of d, which therefore needs no normalizing: with the plane 10 away
    // straight ahead and d of length 2, t is 5.
    const double t = simd::dot(visible.normal, visible.origin - event.rayOrigin) / nd;
    const double3 point = event.rayOrigin + d * t;
    // One sum covers all three coordinates, since an infinity or NaN in any of them makes it
    // non-finite.
    if (!std::isfinite(point.x + point.y + point.z)) return current;
    return alignToCurrentAxes(current, Workplane::fromAxes(point, visible.xAxis, visible.yAxis, visible.normal));
}

std::optional<Workplane> OriginManipulatorHelper::snapToTopology(Workplane const& current,
                                                                 TouchEvent const& event) const {
    if (bodies.empty()) return std::nullopt;
    const double3 d = event.rayDirection;
    const double dLength = simd::length(d);
    if (!(dLength > 0)) return std::nullopt;
    // Tags, transforms and bodies share one index, which is how a hit's body_index leads back to
    // its record. No record may be left out, so one without a body or a usable transform ends the
    // whole snap.
    std::vector<int> tags;
    // Held by pointer because a KernelTransf can be neither copied nor moved. They must live until
    // the pick is done, as transfTags holds only their bare tags.
    std::vector<std::unique_ptr<KernelTransf>> transfs;
    std::vector<int> transfTags;
    for (auto const& record : bodies) {
        if (!record.body) return std::nullopt;
        tags.push_back(record.body->bodyTag);
        transfs.push_back(std::make_unique<KernelTransf>(record.transform));
        if (!transfs.back()->ok()) return std::nullopt;
        transfTags.push_back(transfs.back()->tag());
    }
    pkx::Ray ray;
    const double3 unit = d / dLength;
    for (int i = 0; i < 3; ++i) {
        ray.location[i] = event.rayOrigin[size_t(i)];
        ray.axis[i] = unit[size_t(i)];
    }
    pkx::PickOptions options;
    // One hit of each kind is enough, since store reads only the first.
    options.max_faces = options.max_edges = options.max_vertices = 1;
    // Edges and vertices catch the ray from a fifth of a grid step: with a step of 10, from within
    // 2.
    options.edge_distance = options.vertex_distance = Engine::shared().grid.step / 5;
    pkx::PickResults results;
    if (PK_BODY_pick_topols(int(tags.size()), tags.data(), transfTags.data(), &ray, &options, &results) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    ScopeGuard release([&results] { PK_BODY_pick_topols_r_f(&results); });

    struct Picked {
        double distance;
        int tag;
        int bodyIndex;
        double3 point;
    };
    enum Kind { FaceKind = 0, EdgeKind = 1, VertexKind = 2 };
    std::map<int, Picked> picked;
    // Records the first hit of a kind. The body index is checked here because the code below uses
    // it on bodies without another test.
    const auto store = [&](int kind, int n, pkx::PickHit const* hits) {
        if (n < 1 || !hits || hits[0].body_index < 0 || size_t(hits[0].body_index) >= bodies.size()) return;
        const double3 point = vec(hits[0].point);
        // Projecting onto d and dividing by its length gives the distance along the ray in world
        // units, so hits of different kinds can be compared.
        picked[kind] = Picked{simd::dot(point - event.rayOrigin, d) / dLength, hits[0].topol, hits[0].body_index, point};
    };
    store(FaceKind, results.n_faces, results.faces);
    store(EdgeKind, results.n_edges, results.edges);
    store(VertexKind, results.n_vertices, results.vertices);

    const auto face = picked.find(FaceKind), edge = picked.find(EdgeKind), vertex = picked.find(VertexKind);
    const auto tryFace = [&]() -> std::optional<Workplane> {
        if (face == picked.end()) return std::nullopt;
        return computeWorkplaneFromFace(bodies[size_t(face->second.bodyIndex)], face->second.tag, face->second.point);
    };
    // A face seen in front of an edge wins even when the edge is within reach.
    if (face != picked.end() && edge != picked.end() && face->second.distance < edge->second.distance)
        if (auto frame = tryFace()) return frame;
    // Otherwise the smaller feature goes first: vertex, then edge, then face. One that yields no
    // frame passes the turn to the next. A face at the same distance as the edge also ends up
    // here, because only a strictly nearer face wins above.
    if (vertex != picked.end())
        if (auto frame = computeWorkplaneFromVertex(bodies[size_t(vertex->second.bodyIndex)], current,
                                                    vertex->second.tag, vertex->second.point))
            return frame;
    if (edge != picked.end())
        if (auto frame = computeWorkplaneFromEdge(bodies[size_t(edge->second.bodyIndex)], current, edge->second.tag,
                                                  edge->second.point))
            return frame;
    return tryFace();
}

std::optional<Workplane> OriginManipulatorHelper::computeWorkplaneFromVertex(
    BodiesOriginManipulatorHelper const& record, Workplane const& current, int vertex, double3 pickedPoint) const {
    const int bodyTag = owningBody(PK_VERTEX_ask_body, vertex);
    if (bodyTag == 0) return std::nullopt;
    const auto range = nearestOnEntity(vertex, record.transform, pickedPoint);
    if (!range) return std::nullopt;
    // A vertex has no direction of its own, so only the origin moves and the current axes stay.
    const Workplane frame =
        Workplane::fromAxes(asPoint(record.transform, vec(range->point)), current.xAxis, current.yAxis, current.normal);
    int n = 0;
    int* edges = nullptr;
    // The edges meeting at the vertex serve only the highlight, yet failing to get them gives up
    // the snap.
    if (PK_VERTEX_ask_oriented_edges(vertex, &n, &edges, nullptr) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    // The guard copies the pointer, so it must be created after the call has filled it in.
    ScopeGuard release([edges] { PK_MEMORY_free(edges); });
    if (!hasBodyElement(bodyTag)) return std::nullopt;
    std::vector<ZephanId> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back(ZephanId(uint8_t(ZephanId::Type::Edge), record.zephanId.elementId, uint32_t(edges[i])));
    highlight(ids);
    return frame;
}

std::optional<Workplane> OriginManipulatorHelper::computeWorkplaneFromEdge(BodiesOriginManipulatorHelper const& record,
                                                                           Workplane const& current, int edge,
                                                                           double3 pickedPoint) const {
    const int bodyTag = owningBody(PK_EDGE_ask_body, edge);
    if (bodyTag == 0) return std::nullopt;
    const auto range = nearestOnEntity(edge, record.transform, pickedPoint);
    if (!range) return std::nullopt;
    // A circular edge snaps to its centre, other edges to the point nearest the pick. Both are in
    // body coordinates, hence the transform on the next line.
    const double3 point = parasolid::circularEdgeCentre(edge).value_or(vec(range->point));
    const double3 origin = asPoint(record.transform, point);
    int curve = 0;
    double evaluated[2][3];
    // The curve must be known before it is evaluated, and || keeps that order. Row 0 receives the
    // point and row 1 the first derivative, taken at the nearest point even when the origin is a
    // circle's centre.
    if (PK_EDGE_ask_curve(edge, &curve) != 0 || PK_CURVE_eval(curve, range->parameters[0], 1, evaluated) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    // The tangent as the body is shown, as a unit vector so the parallel test means what it says.
    const double3 tangent = simd::normalize(asDirection(record.transform, vec(evaluated[1])));
    // Compares a cosine with 1, so the axis must be a unit vector; either direction along the
    // tangent counts.
    const auto alongTangent = [&tangent](double3 axis) {
        return std::fabs(1 - std::fabs(simd::dot(axis, tangent))) <= kParallel;
    };
    double3 normal = current.normal;
    // The normal must not run along the tangent, which becomes the x axis. With a tangent of 0, 0,
    // 1 and the current normal the same, the current x axis takes its place, or the y axis should
    // x run that way too.
    if (alongTangent(normal)) normal = alongTangent(current.xAxis) ? current.yAxis : current.xAxis;
    const Workplane frame = Workplane::fromOriginXAxisAndNormal(origin, tangent, normal);
    if (!isOrthonormal(frame)) {
        highlight({});
        return std::nullopt;
    }
    if (!hasBodyElement(bodyTag)) return std::nullopt;
    highlight({ZephanId(uint8_t(ZephanId::Type::Edge), record.zephanId.elementId, uint32_t(edge))});
    return frame;
}

std::optional<Workplane> OriginManipulatorHelper::computeWorkplaneFromFace(BodiesOriginManipulatorHelper const& record,
                                                                           int face, double3 pickedPoint) const {
    const int bodyTag = owningBody(PK_FACE_ask_body, face);
    if (bodyTag == 0) return std::nullopt;
    const auto range = nearestOnEntity(face, record.transform, pickedPoint);
    if (!range) return std::nullopt;
    int surf = 0;
    bool agrees = true;
    double evaluated[3][3];
    // The surface is evaluated at the parameters of the nearest point, with one derivative each
    // way: row 0 is the point, row 1 the derivative in u, row 2 the one in v.
    if (PK_FACE_ask_oriented_surf(face, &surf, &agrees) != 0 ||
        PK_SURF_eval(surf, range->parameters[0], range->parameters[1], 1, 1, true, evaluated) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    const double3 origin = asPoint(record.transform, vec(evaluated[0]));
    const double3 su = asDirection(record.transform, vec(evaluated[1]));
    const double3 sv = asDirection(record.transform, vec(evaluated[2]));
    // The derivatives are carried into the world before the cross product, so the normal fits the
    // body as shown. For su of 2, 0, 0 and sv of 0, 3, 0 it is 0, 0, 1.
    double3 normal = simd::normalize(simd::cross(su, sv));
    // A face may be oriented against its surface; the flip makes the normal follow the face.
    if (!agrees) normal = -normal;
    const Workplane frame = Workplane::fromOriginNormalAndUp(origin, normal, su);
    if (!isOrthonormal(frame)) return std::nullopt;
    if (!hasBodyElement(bodyTag)) return std::nullopt;
    highlight({ZephanId(uint8_t(ZephanId::Type::Face), record.zephanId.elementId, uint32_t(face))});
    return frame;
}

// Keeps the current axes, signs included, when the candidate only permutes or reverses them, so
// the handle moves without turning. Two parallel pairs suffice, as they fix the third axis of an
// orthogonal frame. A candidate turned 90 degrees about z reaches two pairs and leaves the axes
// alone; one turned 45 degrees has only the z pair and is taken as it is.
Workplane OriginManipulatorHelper::alignToCurrentAxes(Workplane const& current, Workplane const& candidate) {
    const double3 mine[3] = {current.xAxis, current.yAxis, current.normal};
    const double3 theirs[3] = {candidate.xAxis, candidate.yAxis, candidate.normal};
    int parallel = 0;
    for (auto const& a : mine)
        for (auto const& b : theirs)
            if (areParallel(a, b) && ++parallel >= 2)
                return Workplane::fromAxes(candidate.origin, current.xAxis, current.yAxis, current.normal);
    return candidate;
}

}  // namespace zp
