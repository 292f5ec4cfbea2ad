/*
 * Copies, moves, measures and ray-picks the record arrays and face meshes of a drawing. A
 * transform runs either in place or as a mapped copy appended under a new element id, and both
 * ways share the same point, normal and triangle helpers. Face meshes are shared between drawings,
 * so changing one means building a new mesh and replacing the pointer, while record arrays are
 * written in place and show the change to whoever else holds them. Large triangle arrays and
 * meshes are split over the cores. Picks keep the hit nearest along the ray, and a box is empty
 * when no point went into it.
 */
#include "engine/drawablegeometry.h"

#include "engine/base/dispatch.h"
#include "engine/element.h"

#include <algorithm>
#include <cfloat>
#include <mutex>

namespace zp {
namespace {

// Drops w without dividing by it, so m has to be affine; the box builder below divides and can
// therefore take a projection as well.
float3 mapPoint(float4x4 const& m, float3 const& p) { return (m * float4(p, 1.0f)).xyz(); }

// Normals follow the inverse transpose of the linear part and stay unit length,
// so moved, scaled and mirrored previews light like the original.
struct NormalMap {
    explicit NormalMap(float4x4 const& m) {
        // Clears the translation column and the w row, since a direction must not shift when the
        // drawing moves.
        float4x4 linear = m;
        linear[3] = {0, 0, 0, 1};
        linear[0].w = linear[1].w = linear[2].w = 0;
        // Scaling x by 2 shows why the plain matrix will not do: the normal (0.707, 0.707, 0) must
        // become (0.354, 0.707, 0), which normalizes to (0.447, 0.894, 0). The linear part needs
        // an inverse, so m must not flatten an axis to zero.
        matrix = simd::transpose(simd::inverse(linear));
    }
    float3 operator()(float3 const& n) const { return simd::normalize((matrix * float4(n, 0.0f)).xyz()); }
    float4x4 matrix;
};

// Takes the triangle by value and changes only corners and normals, so colour and id come through
// as they were.
template <class Triangle> Triangle mapTriangle(Triangle t, float4x4 const& m, NormalMap const& normals) {
    t.p0 = mapPoint(m, t.p0);
    t.p1 = mapPoint(m, t.p1);
    t.p2 = mapPoint(m, t.p2);
    t.normal0 = normals(t.normal0);
    t.normal1 = normals(t.normal1);
    t.normal2 = normals(t.normal2);
    return t;
}

// Big arrays are mapped in chunks over all cores: a gizmo drag moves the whole
// preview on every pointer move and must fit in a frame.
template <class Work> void forEachRange(std::size_t count, Work const& work) {
    constexpr std::size_t kChunk = 32768;
    // Up to 32768 items run on the calling thread, which also covers an empty list. Beyond that
    // the count is rounded up to whole chunks: 70000 items make 3, the last covering 65536 to
    // 69999. Chunks run at the same time, so work may write only to the indexes it is given.
    if (count <= kChunk) return work(std::size_t(0), count);
    concurrentPerform((count + kChunk - 1) / kChunk, [&](std::size_t chunk) {
        work(chunk * kChunk, std::min(count, (chunk + 1) * kChunk));
    });
}

// Each item depends on its own old value alone, which is what lets the chunks run in any order;
// map is called from several threads and must not change shared state.
template <class Item, class Map> void mapEach(std::vector<Item>& items, Map const& map) {
    forEachRange(items.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) items[i] = map(items[i]);
    });
}

MeshTextVertex mapText(MeshTextVertex v, float4x4 const& m) {
    const float4 p = m * float4(v.position.x, v.position.y, 1.0f, 1.0f);
    const float4 t = m * float4(v.textureCoordinate.x, v.textureCoordinate.y, 1.0f, 1.0f);
    v.position = {p.x, p.y};
    v.textureCoordinate = {t.x, t.y};
    return v;
}

template <class Triangle>
void appendTriangles(std::vector<Triangle>& to, std::vector<Triangle> const& from, float4x4 const& m,
                     uint32_t elementId, bool mirror) {
    const NormalMap normals(m);
    // Reserving just the needed size would reallocate on each of many small appends, so capacity
    // at least doubles: with 100 of 100 used, adding 10 reserves 200.
    if (to.size() + from.size() > to.capacity()) to.reserve(std::max(to.size() + from.size(), 2 * to.capacity()));
    const std::size_t base = to.size();
    // Sizing the vector first lets the chunks write their slots by index without moving the
    // storage. The source must be another vector: if it were this one, its size would have doubled
    // here and base + i would run past the end.
    to.resize(base + from.size());
    forEachRange(from.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            Triangle t = mapTriangle(from[i], m, normals);
            t.zephanId.elementId = elementId;
            if (mirror) {
                // Each normal travels with its corner; swapping the points alone would light the
                // triangle with exchanged normals.
                std::swap(t.p0, t.p1);
                std::swap(t.normal0, t.normal1);
            }
            to[base + i] = t;
        }
    });
}

// A copy of the mesh mapped through m; elementId, when not 0, names the faces' new
// owner; a mirror swaps two corners of each triangle so faces keep facing out.
SharedFaceMesh mapMesh(FaceMesh const& from, float4x4 const& m, NormalMap const& normals, uint32_t elementId,
                       bool mirror) {
    // Works on a copy because other drawings may hold the same mesh and must not see it move.
    auto to = std::make_shared<FaceMesh>(from);
    forEachRange(to->positions.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            // Normals are indexed by the positions' count, so the mesh must hold one normal for
            // each position.
            to->positions[i] = mapPoint(m, to->positions[i]);
            to->normals[i] = normals(to->normals[i]);
        }
    });
    if (elementId != 0)
        for (auto& face : to->faces) face.id.elementId = elementId;
    // Only the corner indexes swap, so positions and normals stay paired; the bound c + 2 leaves
    // an incomplete last triple alone.
    if (mirror)
        for (std::size_t c = 0; c + 2 < to->corners.size(); c += 3) std::swap(to->corners[c], to->corners[c + 1]);
    return to;
}

class BoxBuilder {
public:
    explicit BoxBuilder(float4x4 const& m) : m_(m) {}
    void add(float3 const& p) {
        const float4 v = m_ * float4(p, 1.0f);
        // Dividing by w makes the box right for a projection too; for an affine matrix w is 1 and
        // nothing changes.
        box_.extend(v.xyz() / v.w);
        any_ = true;
    }
    template <class Triangle> void addTriangles(std::vector<Triangle> const& list) {
        for (auto const& t : list) {
            add(t.p0);
            add(t.p1);
            add(t.p2);
        }
    }
    void addMeshes(std::vector<SharedFaceMesh> const& meshes) {
        for (auto const& mesh : meshes)
            for (float3 p : mesh->positions) add(p);
    }
    void addPolylines(std::vector<DrawablePolyline> const& list) {
        for (auto const& p : list)
            if (p.vertices)
                for (auto const& v : *p.vertices) add(v);
    }
    // Without any point the box would still be inside out, so callers get nullopt instead of those
    // start values.
    std::optional<BoundingBox> result() const { return any_ ? std::optional(box_) : std::nullopt; }

private:
    float4x4 m_;
    // Starts inside out, so the first point added sets both corners.
    BoundingBox box_{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
    bool any_ = false;
};

// Works for any record with p0, p1, p2 and an id, which is why contour triangles can use it as
// well.
template <class Triangle>
std::optional<Picking::PickResult> pickTriangles(std::vector<Triangle> const& list, TouchEvent const& e) {
    std::optional<Picking::PickResult> best;
    const double3 o = e.rayOrigin;
    const double3 d = e.rayDirection;
    for (auto const& t : list) {
        const auto hit = intersectRayTriangle(o, d, t.p0, t.p1, t.p2);
        // Rejects hits at the ray's origin or behind it; the negated comparison throws out NaN as
        // well.
        if (!hit || !(double(*hit) > 1e-8)) continue;
        // A hit has to be strictly nearer to replace the best, so of two at the same parameter the
        // earlier in the list stays.
        if (best && !(double(*hit) < best->rayParameter)) continue;
        const double3 point = o + d * double(*hit);
        // The tolerance grows with the clip depth of the hit: 0.01 at depth 10 gives 0.1. The last
        // value is the distance from the ray, zero because the ray passes through the triangle.
        best = Picking::PickResult{t.zephanId, double(*hit), point,
                                   e.pickTolerance * double(clipDepth(e.cameraMatrix, point)), 0.0};
    }
    return best;
}

// Continues from the best hit passed in, so triangles held as records and those in meshes compete
// in one search. The id comes from the face, as mesh triangles have none of their own.
std::optional<Picking::PickResult> pickMeshes(std::vector<SharedFaceMesh> const& meshes, TouchEvent const& e,
                                              std::optional<Picking::PickResult> best) {
    const double3 o = e.rayOrigin;
    const double3 d = e.rayDirection;
    for (auto const& mesh : meshes)
        for (auto const& face : mesh->faces)
            for (std::size_t c = face.firstCorner; c < std::size_t(face.firstCorner) + face.cornerCount; c += 3) {
                // A face owns a run of corners, three for each triangle, and each corner is an
                // index into the mesh's positions.
                const float3 p0 = mesh->positions[mesh->corners[c]], p1 = mesh->positions[mesh->corners[c + 1]],
                             p2 = mesh->positions[mesh->corners[c + 2]];
                const auto hit = intersectRayTriangle(o, d, p0, p1, p2);
                if (!hit || !(double(*hit) > 1e-8)) continue;
                if (best && !(double(*hit) < best->rayParameter)) continue;
                const double3 point = o + d * double(*hit);
                best = Picking::PickResult{face.id, double(*hit), point,
                                           e.pickTolerance * double(clipDepth(e.cameraMatrix, point)), 0.0};
            }
    return best;
}

}  // namespace

DrawableGeometryStats& DrawableGeometryStats::operator+=(DrawableGeometryStats const& o) {
    meshElementTriangleCount += o.meshElementTriangleCount;
    transparentMeshElementTriangleCount += o.transparentMeshElementTriangleCount;
    overlappedMeshTriangleCount += o.overlappedMeshTriangleCount;
    drawablePolylineVertexCount += o.drawablePolylineVertexCount;
    meshSymbolVertexCount += o.meshSymbolVertexCount;
    meshTextVertexCount += o.meshTextVertexCount;
    meshContourTriangleCount += o.meshContourTriangleCount;
    meshToolTipCount += o.meshToolTipCount;
    workplaneCount += o.workplaneCount;
    return *this;
}

void DrawableGeometry::append(std::shared_ptr<DrawableGeometry> const& other) {
    // Appending to itself would insert a vector's own range into it, which the standard library
    // does not allow.
    if (!other || other.get() == this) return;
    append(*other->meshElementTriangles);
    append(*other->transparentMeshElementTriangles);
    append(*other->overlappedMeshTriangles);
    append(*other->drawablePolylines);
    append(*other->meshSymbolVertices);
    append(*other->meshTextVertices);
    append(*other->meshContourTriangles);
    append(*other->meshToolTips);
    // Copies pointers only: both drawings then show the same meshes, which holds as long as nobody
    // edits a mesh in place.
    faceMeshes.insert(faceMeshes.end(), other->faceMeshes.begin(), other->faceMeshes.end());
}

void DrawableGeometry::append(std::shared_ptr<AtomicDrawableGeometry> const& other) {
    if (!other) return;
    // Held for the whole copy, so other's arrays cannot change halfway for anyone who takes the
    // same lock. This drawing is not locked here.
    std::lock_guard lock(other->mutex);
    append(other->geometry);
}

void DrawableGeometry::clear() {
    meshElementTriangles->clear();
    transparentMeshElementTriangles->clear();
    overlappedMeshTriangles->clear();
    while (!drawablePolylines->empty()) drawablePolylines->pop_back();  // last to first
    meshSymbolVertices->clear();
    meshTextVertices->clear();
    meshContourTriangles->clear();
    meshToolTips->clear();
    workplanes.reset();
    faceMeshes.clear();
}

void DrawableGeometry::release() {
    clear();
    // Swapping with an empty temporary frees the capacity that clear keeps, as the temporary takes
    // the old storage with it at the end of the statement. The shared vector objects remain, so
    // other holders simply see them empty.
    auto handBack = [](auto& records) { std::remove_reference_t<decltype(records)>().swap(records); };
    handBack(*meshElementTriangles);
    handBack(*transparentMeshElementTriangles);
    handBack(*overlappedMeshTriangles);
    handBack(*drawablePolylines);
    handBack(*meshSymbolVertices);
    handBack(*meshTextVertices);
    handBack(*meshContourTriangles);
    handBack(*meshToolTips);
    handBack(faceMeshes);
}

void DrawableGeometry::fitStorage() {
    auto fit = [](auto& records) {
        // Shrinking may copy all records, so a little slack is tolerated: 800 records keep a
        // capacity of 900 but not 901. Below 8 records the allowance is 0 and any spare room
        // counts.
        if (records.capacity() - records.size() > records.size() / 8) records.shrink_to_fit();
    };
    fit(*meshElementTriangles);
    fit(*transparentMeshElementTriangles);
    fit(*overlappedMeshTriangles);
    fit(*drawablePolylines);
    fit(*meshSymbolVertices);
    fit(*meshTextVertices);
    fit(*meshContourTriangles);
    fit(*meshToolTips);
}

// Writes into the shared vectors, so every holder of them sees the drawing move.
void DrawableGeometry::transform(float4x4 const& m) {
    const NormalMap normals(m);
    auto triangle = [&](auto const& t) { return mapTriangle(t, m, normals); };
    mapEach(*meshElementTriangles, triangle);
    mapEach(*transparentMeshElementTriangles, triangle);
    mapEach(*overlappedMeshTriangles, triangle);
    // Each polyline owns its points, so moving them here cannot disturb a copy held elsewhere.
    for (auto& p : *drawablePolylines)
        if (p.vertices)
            for (auto& v : *p.vertices) v = mapPoint(m, v);
    for (auto& s : *meshSymbolVertices) s.position = mapPoint(m, s.position);
    for (auto& t : *meshTextVertices) t = mapText(t, m);
    for (auto& c : *meshContourTriangles) {
        c.p0 = mapPoint(m, c.p0);
        c.p1 = mapPoint(m, c.p1);
        c.p2 = mapPoint(m, c.p2);
    }
    for (auto& t : *meshToolTips) t.position = mapPoint(m, t.position);
    // Replaces the pointer rather than the mesh, leaving other drawings unmoved; 0 keeps the
    // faces' owners and false the corner order.
    for (auto& mesh : faceMeshes) mesh = mapMesh(*mesh, m, normals, 0, false);
}

// An elementId of 0 acts differently by kind: records with an id take the 0, while mesh faces keep
// the id they had.
void DrawableGeometry::appendTransformed(float4x4 const& m, uint32_t elementId, DrawableGeometry const& other,
                                         bool mirror) {
    applyTransformSetElementIdAndAppend(m, elementId, *other.drawablePolylines);
    applyTransformSetElementIdAndAppend(m, elementId, *other.meshElementTriangles, mirror);
    applyTransformSetElementIdAndAppend(m, elementId, *other.transparentMeshElementTriangles, mirror);
    applyTransformSetElementIdAndAppend(m, elementId, *other.overlappedMeshTriangles, mirror);
    applyTransformSetElementIdAndAppend(m, elementId, *other.meshSymbolVertices);
    applyTransformSetElementIdAndAppend(m, elementId, *other.meshTextVertices);
    applyTransformSetElementIdAndAppend(m, elementId, *other.meshContourTriangles);
    applyTransformSetElementIdAndAppend(m, elementId, *other.meshToolTips);
    const NormalMap normals(m);
    for (auto const& mesh : other.faceMeshes) faceMeshes.push_back(mapMesh(*mesh, m, normals, elementId, mirror));
}

void DrawableGeometry::applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                                           std::shared_ptr<DrawableGeometry> const& other) {
    appendTransformedCopy(m, elementId, other, false);
}

void DrawableGeometry::applyMirroSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                                       std::shared_ptr<DrawableGeometry> const& other) {
    appendTransformedCopy(m, elementId, other, true);
}

void DrawableGeometry::appendTransformedCopy(float4x4 const& m, uint32_t elementId,
                                             std::shared_ptr<DrawableGeometry> const& other, bool mirror) {
    // An empty source adds nothing, the same as for a plain append.
    if (!other) return;
    if (other.get() != this) return appendTransformed(m, elementId, *other, mirror);
    // Appending to itself: read from a copy so the loops never see their own output.
    auto copy = std::make_shared<DrawableGeometry>();
    // Records are copied and meshes only shared, which is enough: mapping a mesh makes a new one,
    // and the copy's own mesh list does not grow during the loop.
    copy->append(other);
    appendTransformed(m, elementId, *copy, mirror);
}

void DrawableGeometry::applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                                           std::vector<DrawablePolyline> const& source) {
    reserveFor(*drawablePolylines, source.size());
    for (auto const& p : source) {
        // The copy constructor duplicates the points and yields a vector even when the source has
        // none, so the loop needs no null check and the source stays unmoved.
        DrawablePolyline copy(p);
        for (auto& v : *copy.vertices) v = mapPoint(m, v);
        copy.zephanId.elementId = elementId;
        // Moving hands over the points just copied; passing the copy itself would duplicate them
        // again.
        drawablePolylines->push_back(std::move(copy));
    }
}

void DrawableGeometry::applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                                           std::vector<MeshElementTriangle> const& source,
                                                           bool const& mirror) {
    appendTriangles(*meshElementTriangles, source, m, elementId, mirror);
}

void DrawableGeometry::applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                                           std::vector<TransparentMeshElementTriangle> const& source,
                                                           bool const& mirror) {
    appendTriangles(*transparentMeshElementTriangles, source, m, elementId, mirror);
}

void DrawableGeometry::applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                                           std::vector<OverlappedMeshTriangle> const& source,
                                                           bool const& mirror) {
    appendTriangles(*overlappedMeshTriangles, source, m, elementId, mirror);
}

// Symbols carry no id, so the element id goes unused; it is taken only to keep the overloads
// alike.
void DrawableGeometry::applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t,
                                                           std::vector<MeshSymbolVertex> const& source) {
    reserveFor(*meshSymbolVertices, source.size());
    for (auto s : source) {
        s.position = mapPoint(m, s.position);
        meshSymbolVertices->push_back(s);
    }
}

void DrawableGeometry::applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t,
                                                           std::vector<MeshTextVertex> const& source) {
    reserveFor(*meshTextVertices, source.size());
    for (auto const& t : source) meshTextVertices->push_back(mapText(t, m));
}

// Contour triangles have no normals and take no mirror flag, so a reflected copy keeps their
// corner order.
void DrawableGeometry::applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                                           std::vector<MeshContourTriangle> const& source) {
    reserveFor(*meshContourTriangles, source.size());
    for (auto c : source) {
        c.p0 = mapPoint(m, c.p0);
        c.p1 = mapPoint(m, c.p1);
        c.p2 = mapPoint(m, c.p2);
        c.zephanId.elementId = elementId;
        meshContourTriangles->push_back(c);
    }
}

void DrawableGeometry::applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t,
                                                           std::vector<MeshToolTip> const& source) {
    reserveFor(*meshToolTips, source.size());
    for (auto t : source) {
        t.position = mapPoint(m, t.position);
        meshToolTips->push_back(std::move(t));
    }
}

// Leaves alpha as it is, and does not touch transparent or overlapped triangles.
void DrawableGeometry::setMeshElementTriangleColor(float3 const& rgb) {
    for (auto& t : *meshElementTriangles) {
        t.color.x = rgb.x;
        t.color.y = rgb.y;
        t.color.z = rgb.z;
    }
    for (auto& mesh : faceMeshes) {
        // Recolours a copy, since the same mesh may be on show in another drawing that keeps its
        // colour.
        auto recoloured = std::make_shared<FaceMesh>(*mesh);
        recoloured->color.x = rgb.x;
        recoloured->color.y = rgb.y;
        recoloured->color.z = rgb.z;
        mesh = std::move(recoloured);
    }
}

std::optional<BoundingBox> DrawableGeometry::visiblePolylineBoundingBox(float4x4 m) const {
    BoxBuilder box(m);
    box.addPolylines(*drawablePolylines);
    return box.result();
}

std::optional<BoundingBox> DrawableGeometry::visiblePolylineOrTriangleBoundingBox(float4x4 m) const {
    BoxBuilder box(m);
    // Triangles count only when there is no polyline at all: a list of polylines without points
    // gives nullopt, even if triangles exist.
    if (!drawablePolylines->empty())
        box.addPolylines(*drawablePolylines);
    else {
        box.addTriangles(*meshElementTriangles);
        box.addMeshes(faceMeshes);
    }
    return box.result();
}

// Transparent and overlapped triangles, symbols, text and tooltips do not widen this box.
std::optional<BoundingBox> DrawableGeometry::visibleBoundingBox(float4x4 m) const {
    BoxBuilder box(m);
    box.addTriangles(*meshElementTriangles);
    box.addMeshes(faceMeshes);
    box.addTriangles(*meshContourTriangles);
    box.addPolylines(*drawablePolylines);
    return box.result();
}

std::optional<Picking::PickResult> DrawableGeometry::pickFromPolylineBuffer(TouchEvent const& e,
                                                                          double beyond) const {
    std::optional<Picking::PickResult> best;
    const double3 o = e.rayOrigin;
    const double3 d = e.rayDirection;
    const double directionLength = simd::length(d);
    // Tolerance per unit of clip depth: 0.02 with the origin at depth 2 gives 0.01, so a segment
    // at depth 50 is hit within 0.5. The origin's clip depth must not be zero.
    const double toleranceAtOrigin = e.pickTolerance / double(clipDepth(e.cameraMatrix, o));
    for (auto const& polyline : *drawablePolylines) {
        // A single point makes no segment, and a polyline may have lost its points to a move.
        if (!polyline.vertices || polyline.vertices->size() < 2) continue;
        auto const& v = *polyline.vertices;
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            const double3 p = closestPointOnSegmentToRay(o, d, simd::convert<double>(v[i]),
                                                         simd::convert<double>(v[i + 1]));
            // The cross product's length divided by the direction's length is the perpendicular
            // distance, whatever the length of d: for o - p = (0, 3, 4) and d = (0, 0, 2) it is 6
            // / 2 = 3.
            const double distance = simd::length(simd::cross(o - p, d)) / directionLength;
            const double depth = double(clipDepth(e.cameraMatrix, p));
            if (!(distance <= toleranceAtOrigin * depth)) continue;
            // Signed distance along the ray in model units, comparable with a triangle hit's
            // parameter when d has unit length. It is negative behind the origin, which the
            // default beyond of minus infinity lets through.
            const double parameter = simd::dot(p - o, d) / directionLength;
            // Among segments within tolerance the nearest along the ray wins, not the one closest
            // to it: 0.4 off at distance 10 beats an exact hit at 12.
            if (!(parameter > beyond) || (best && !(parameter < best->rayParameter))) continue;
            best = Picking::PickResult{polyline.zephanId, parameter, p, e.pickTolerance * depth, distance};
        }
    }
    return best;
}

std::optional<Picking::PickResult> DrawableGeometry::pickFromTriangleBuffer(TouchEvent const& e) const {
    // The best record hit seeds the mesh search, so a mesh face wins only when it is strictly
    // nearer.
    return pickMeshes(faceMeshes, e, pickTriangles(*meshElementTriangles, e));
}

std::optional<Picking::PickResult> DrawableGeometry::pickFromContourBuffer(TouchEvent const& e) const {
    return pickTriangles(*meshContourTriangles, e);
}

DrawableGeometryStats DrawableGeometry::stats() const {
    DrawableGeometryStats s;
    s.meshElementTriangleCount = meshElementTriangles->size();
    for (auto const& mesh : faceMeshes) s.meshElementTriangleCount += mesh->triangleCount();
    s.transparentMeshElementTriangleCount = transparentMeshElementTriangles->size();
    s.overlappedMeshTriangleCount = overlappedMeshTriangles->size();
    for (auto const& p : *drawablePolylines) s.drawablePolylineVertexCount += p.vertexCount();
    s.meshSymbolVertexCount = meshSymbolVertices->size();
    s.meshTextVertexCount = meshTextVertices->size();
    s.meshContourTriangleCount = meshContourTriangles->size();
    s.meshToolTipCount = meshToolTips->size();
    // A drawing holds at most one workplane; larger counts come from adding up the stats of
    // several drawings.
    s.workplaneCount = workplanes ? 1 : 0;
    return s;
}

std::vector<MeshElementTriangle> DrawableGeometry::allTriangles() const {
    // Starts from a copy of the records, so the caller can change the result without altering the
    // drawing.
    std::vector<MeshElementTriangle> all(meshElementTriangles->begin(), meshElementTriangles->end());
    for (auto const& mesh : faceMeshes) mesh->appendTriangles(all);
    return all;
}

}  // namespace zp
