// What the engine hands the 3D view: flat arrays of fixed-size plain records
// (triangles, polylines, symbols, text, contour fills, tooltips), with the
// transforms, boxes and ray picks that work on exactly what is drawn.
#pragma once

#include "engine/base/simd.h"
#include "engine/boundingbox.h"
#include "engine/facemesh.h"
#include "engine/picking.h"
#include "engine/touchevent.h"
#include "engine/workplane.h"
#include "engine/zephanid.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zp {

// The view reads these records in place: fields, order and types are fixed.
struct MeshElementTriangle {
    float3 p0;
    float3 normal0;
    float3 p1;
    float3 normal1;
    float3 p2;
    float3 normal2;
    float4 color;
    ZephanId zephanId;
};

// Drawn with its alpha.
struct TransparentMeshElementTriangle {
    float3 p0;
    float3 normal0;
    float3 p1;
    float3 normal1;
    float3 p2;
    float3 normal2;
    float4 color;
    ZephanId zephanId;
};

// Drawn over the model (manipulators, gizmos, sketch handles).
struct OverlappedMeshTriangle {
    float3 p0;
    float3 normal0;
    float3 p1;
    float3 normal1;
    float3 p2;
    float3 normal2;
    float4 color;
    ZephanId zephanId;
};

// A flat-filled triangle of a sketch region or a plane.
struct MeshContourTriangle {
    float3 p0;
    float3 p1;
    float3 p2;
    float4 color;
    ZephanId zephanId;
};

// A line strip that owns its points: copies copy them.
class DrawablePolyline {
public:
    enum Style : uint8_t { Ordinary = 0, Construction = 1 };

    DrawablePolyline() = default;
    DrawablePolyline(ZephanId id, float4 color, float lineWidth, uint8_t style, std::vector<float3> const& points)
        : zephanId(id), color(color), lineWidth(lineWidth), style(style),
          vertices(std::make_shared<std::vector<float3>>(points)) {}
    DrawablePolyline(DrawablePolyline const& other)
        : zephanId(other.zephanId), color(other.color), lineWidth(other.lineWidth), style(other.style),
          vertices(std::make_shared<std::vector<float3>>(other.vertices ? *other.vertices : std::vector<float3>{})) {}
    DrawablePolyline(DrawablePolyline&&) noexcept = default;
    DrawablePolyline& operator=(DrawablePolyline const& other) {
        if (this != &other) *this = DrawablePolyline(other);
        return *this;
    }
    DrawablePolyline& operator=(DrawablePolyline&&) noexcept = default;
    virtual ~DrawablePolyline() = default;

    std::size_t vertexCount() const { return vertices ? vertices->size() : 0; }

    ZephanId zephanId;
    float4 color;
    float lineWidth = 1;
    uint8_t style = Ordinary;
    std::shared_ptr<std::vector<float3>> vertices = std::make_shared<std::vector<float3>>();
};

// A marker sprite at a model point; symbol indexes the view's symbol texture.
struct MeshSymbolVertex {
    float3 position;
    int16_t symbol = 0;
};

// One corner of a glyph quad, in the text's own plane.
struct MeshTextVertex {
    float2 position;
    float2 textureCoordinate;
    float pixelSize = 0;
    float4x4 transformation;
    float4 color;
};

// A label anchored at a model point.
struct MeshToolTip {
    float3 position;
    std::string label;
};

static_assert(sizeof(MeshElementTriangle) == 128 && alignof(MeshElementTriangle) == 16);
static_assert(sizeof(TransparentMeshElementTriangle) == 128 && sizeof(OverlappedMeshTriangle) == 128);
static_assert(sizeof(MeshContourTriangle) == 80);
static_assert(sizeof(MeshSymbolVertex) == 32);
static_assert(sizeof(MeshTextVertex) == 112);

// Record counts; polylines count their vertices.
struct DrawableGeometryStats {
    uint64_t meshElementTriangleCount = 0;
    uint64_t transparentMeshElementTriangleCount = 0;
    uint64_t overlappedMeshTriangleCount = 0;
    uint64_t drawablePolylineVertexCount = 0;
    uint64_t meshSymbolVertexCount = 0;
    uint64_t meshTextVertexCount = 0;
    uint64_t meshContourTriangleCount = 0;
    uint64_t meshToolTipCount = 0;
    uint64_t workplaneCount = 0;

    DrawableGeometryStats& operator+=(DrawableGeometryStats const& o);
    bool operator==(DrawableGeometryStats const&) const = default;
};

struct AtomicDrawableGeometry;
using BoundingBox = BaseBoundingBox<float3>;

class DrawableGeometry {
public:
    template <class T> using Shared = std::shared_ptr<std::vector<T>>;

    void append(MeshElementTriangle const& r) { meshElementTriangles->push_back(r); }
    void append(TransparentMeshElementTriangle const& r) { transparentMeshElementTriangles->push_back(r); }
    void append(OverlappedMeshTriangle const& r) { overlappedMeshTriangles->push_back(r); }
    void append(DrawablePolyline const& r) { drawablePolylines->push_back(r); }
    void append(MeshSymbolVertex const& r) { meshSymbolVertices->push_back(r); }
    void append(MeshContourTriangle const& r) { meshContourTriangles->push_back(r); }
    void append(MeshToolTip const& r) { meshToolTips->push_back(r); }
    void append(SharedFaceMesh const& mesh) {
        if (mesh) faceMeshes.push_back(mesh);
    }

    void append(std::vector<MeshElementTriangle> const& r) { appendAll(*meshElementTriangles, r); }
    void append(std::vector<TransparentMeshElementTriangle> const& r) { appendAll(*transparentMeshElementTriangles, r); }
    void append(std::vector<OverlappedMeshTriangle> const& r) { appendAll(*overlappedMeshTriangles, r); }
    void append(std::vector<DrawablePolyline> const& r) { appendAll(*drawablePolylines, r); }
    void append(std::vector<MeshSymbolVertex> const& r) { appendAll(*meshSymbolVertices, r); }
    void append(std::vector<MeshTextVertex> const& r) { appendAll(*meshTextVertices, r); }
    void append(std::vector<MeshContourTriangle> const& r) { appendAll(*meshContourTriangles, r); }
    void append(std::vector<MeshToolTip> const& r) { appendAll(*meshToolTips, r); }

    // Appends every record of other (not its workplane); an empty pointer does nothing.
    void append(std::shared_ptr<DrawableGeometry> const& other);
    // The same under other's lock.
    void append(std::shared_ptr<AtomicDrawableGeometry> const& other);

    // Empties the vectors in place: storage and sharing with other holders stay.
    void clear();
    // The same, handing their storage back: for a preview that goes, whose arrays
    // may have been the largest of the session.
    void release();
    // Hands back what storage the records outgrew by over an eighth: for a drawing that
    // stays as long as its element, which growth by doubling leaves up to half empty.
    void fitStorage();
    // Maps every record through m in place.
    void transform(float4x4 const& m);
    // Appends a copy of other mapped through m whose ids carry elementId.
    void applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                             std::shared_ptr<DrawableGeometry> const& other);
    // The same for a reflection: triangle corners 0 and 1 swap so faces keep facing out.
    void applyMirroSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                         std::shared_ptr<DrawableGeometry> const& other);

    // Per-kind pieces of the two operations above.
    void applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                             std::vector<DrawablePolyline> const& source);
    void applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                             std::vector<MeshElementTriangle> const& source, bool const& mirror);
    void applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                             std::vector<TransparentMeshElementTriangle> const& source,
                                             bool const& mirror);
    void applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                             std::vector<OverlappedMeshTriangle> const& source, bool const& mirror);
    void applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                             std::vector<MeshSymbolVertex> const& source);
    void applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                             std::vector<MeshTextVertex> const& source);
    void applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                             std::vector<MeshContourTriangle> const& source);
    void applyTransformSetElementIdAndAppend(float4x4 const& m, uint32_t elementId,
                                             std::vector<MeshToolTip> const& source);

    void setMeshElementTriangleColor(float3 const& rgb);

    std::optional<BoundingBox> visiblePolylineBoundingBox(float4x4 m) const;
    std::optional<BoundingBox> visiblePolylineOrTriangleBoundingBox(float4x4 m) const;
    std::optional<BoundingBox> visibleBoundingBox(float4x4 m) const;

    // Only segments farther along the ray than beyond are hit.
    std::optional<Picking::PickResult> pickFromPolylineBuffer(
        TouchEvent const& event, double beyond = -std::numeric_limits<double>::infinity()) const;
    std::optional<Picking::PickResult> pickFromTriangleBuffer(TouchEvent const& event) const;
    std::optional<Picking::PickResult> pickFromContourBuffer(TouchEvent const& event) const;

    // Counts the triangles of the face meshes with the records.
    DrawableGeometryStats stats() const;
    // The opaque triangles as records: those held as records, then the face meshes'.
    std::vector<MeshElementTriangle> allTriangles() const;

    Shared<MeshElementTriangle> meshElementTriangles = std::make_shared<std::vector<MeshElementTriangle>>();
    Shared<TransparentMeshElementTriangle> transparentMeshElementTriangles =
        std::make_shared<std::vector<TransparentMeshElementTriangle>>();
    Shared<OverlappedMeshTriangle> overlappedMeshTriangles = std::make_shared<std::vector<OverlappedMeshTriangle>>();
    Shared<DrawablePolyline> drawablePolylines = std::make_shared<std::vector<DrawablePolyline>>();
    Shared<MeshSymbolVertex> meshSymbolVertices = std::make_shared<std::vector<MeshSymbolVertex>>();
    Shared<MeshTextVertex> meshTextVertices = std::make_shared<std::vector<MeshTextVertex>>();
    Shared<MeshContourTriangle> meshContourTriangles = std::make_shared<std::vector<MeshContourTriangle>>();
    Shared<MeshToolTip> meshToolTips = std::make_shared<std::vector<MeshToolTip>>();
    std::shared_ptr<Workplane> workplanes;
    // A body's opaque faces, shared by the drawings that show them unmoved.
    std::vector<SharedFaceMesh> faceMeshes;

private:
    template <class T> static void appendAll(std::vector<T>& to, std::vector<T> const& from) {
        reserveFor(to, from.size());
        to.insert(to.end(), from.begin(), from.end());
    }
    // Room for extra more records; growth stays geometric so many small appends stay linear.
    template <class T> static void reserveFor(std::vector<T>& v, std::size_t extra) {
        const std::size_t needed = v.size() + extra;
        if (needed > v.capacity()) v.reserve(std::max(needed, 2 * v.capacity()));
    }
    void appendTransformed(float4x4 const& m, uint32_t elementId, DrawableGeometry const& other, bool mirror);
    void appendTransformedCopy(float4x4 const& m, uint32_t elementId, std::shared_ptr<DrawableGeometry> const& other,
                               bool mirror);
};

}  // namespace zp
