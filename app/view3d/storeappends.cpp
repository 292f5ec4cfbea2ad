// Conversion of the engine's drawable records into the store's vertex records.
#include "app/view3d/vertexbufferstore.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace view3d {

namespace {

// Writes three unshared vertices a triangle and appends no draw ranges, hence the 0 given to
// makeRoom().
template <class Triangle>
void appendTriangles(VertexBuffer<MeshVertex>& buffer, std::span<Triangle const> triangles) {
    buffer.makeRoom(triangles.size() * 3, 0);
    auto& mesh = buffer.mesh;
    for (Triangle const& t : triangles) {
        float4 const color = t.color;
        MeshZephanId const id = t.zephanId;
        mesh.push_back({t.p0, t.normal0, color, id, 0});
        mesh.push_back({t.p1, t.normal1, color, id, 0});
        mesh.push_back({t.p2, t.normal2, color, id, 0});
    }
}

// The vertex numbers of a face's corners so far, found by the corner's bytes: corners
// the kernel gives once a triangle are kept once a face.
class FaceCorners {
public:
    // Empties the table for a new face and sizes it to a power of two, at least 16 and at least
    // twice the corners. It is thus at most half full, so a probe in number() always meets a free
    // slot. 15 corners need 30 slots and get 32, with mask 31.
    void reset(std::size_t corners) {
        std::size_t size = 16;
        while (size < corners * 2) size <<= 1;
        numbers.assign(size, 0);
        mask = size - 1;
    }
    // Returns the number of an equal vertex already in this face, or appends v and returns its new
    // number. Slots are probed one after another from the hashed position, wrapping at the mask,
    // until a match or a free slot turns up. The numbers index the whole mesh, not the face.
    uint32_t number(std::vector<FaceVertex>& mesh, FaceVertex const& v) {
        uint32_t words[5];
        std::memcpy(words, &v, sizeof(words));
        uint64_t h = 0x9e3779b97f4a7c15ull;
        for (uint32_t w : words) h = (h ^ w) * 0xff51afd7ed558ccdull;
        // The mask keeps only low bits, so the high bits, which the multiplications mix best, are
        // folded down first.
        std::size_t at = std::size_t(h ^ (h >> 29)) & mask;
        while (uint32_t const held = numbers[at]) {
            if (mesh[held - 1] == v) return held - 1;
            at = (at + 1) & mask;
        }
        mesh.push_back(v);
        // The size after the push is the vertex number plus one, so vertex 0 is stored as 1 and
        // not mistaken for a free slot.
        numbers[at] = uint32_t(mesh.size());
        return uint32_t(mesh.size() - 1);
    }

private:
    std::vector<uint32_t> numbers;  // vertex number + 1; 0 is free
    std::size_t mask = 0;
};

// The alpha of the given colour is dropped: these faces are stored as opaque.
FaceVertex faceVertex(float3 p, float3 n, float4 color) {
    FaceVertex v;
    v.position[0] = p.x;
    v.position[1] = p.y;
    v.position[2] = p.z;
    v.normal = packNormal(n);
    v.color[0] = colorByte(color.x);
    v.color[1] = colorByte(color.y);
    v.color[2] = colorByte(color.z);
    v.color[3] = 255;
    return v;
}

float segmentLength(float3 a, float3 b) {
    float const dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Groups consecutive triangles by id and merges equal corners within each group. Two triangles
// forming a flat quad of one colour bring 6 corners but leave 4 vertices. Triangles of one face
// must arrive together: if another id comes between them, the face gets two runs and shares
// nothing across the gap.
void VertexBufferStore::triangleVertices(std::span<zp::MeshElementTriangle const> triangles) {
    assert(isUpdating());
    auto& buffer = triangleMeshBuffer;
    buffer.makeRoomForCorners(triangles.size() * 3);
    FaceCorners corners;
    std::size_t at = 0;
    while (at < triangles.size()) {
        // One face: the triangles that follow with the same id.
        MeshZephanId const id = triangles[at].zephanId;
        std::size_t end = at + 1;
        while (end < triangles.size() && MeshZephanId(triangles[end].zephanId) == id) ++end;
        auto const first = uint32_t(buffer.mesh.size());
        // Starting afresh keeps vertices from being shared across faces, even where they are
        // equal: the id is held by the run, so each vertex must belong to a single run.
        corners.reset((end - at) * 3);
        for (; at < end; ++at) {
            zp::MeshElementTriangle const& t = triangles[at];
            buffer.corners.push_back(corners.number(buffer.mesh, faceVertex(t.p0, t.normal0, t.color)));
            buffer.corners.push_back(corners.number(buffer.mesh, faceVertex(t.p1, t.normal1, t.color)));
            buffer.corners.push_back(corners.number(buffer.mesh, faceVertex(t.p2, t.normal2, t.color)));
        }
        buffer.runs.push_back({id, first, uint32_t(buffer.mesh.size())});
    }
}

// Takes faces whose vertices are already shared, so it only shifts their numbers by the vertices
// present before. With base 100, corner 2 becomes 102, and a face with firstVertex 8 and
// vertexCount 4 owns the run from 108 up to, not including, 112. There must be a normal for every
// position.
void VertexBufferStore::faceMesh(zp::FaceMesh const& faces) {
    assert(isUpdating());
    auto& buffer = triangleMeshBuffer;
    auto const base = uint32_t(buffer.mesh.size());
    buffer.makeRoom(faces.positions.size(), 0);
    buffer.makeRoomForCorners(faces.corners.size());
    for (std::size_t i = 0; i < faces.positions.size(); ++i)
        buffer.mesh.push_back(faceVertex(faces.positions[i], faces.normals[i], faces.color));
    for (uint32_t corner : faces.corners) buffer.corners.push_back(base + corner);
    for (auto const& face : faces.faces)
        buffer.runs.push_back({face.id, base + face.firstVertex, base + face.firstVertex + face.vertexCount});
}

void VertexBufferStore::transparentTriangleVertices(std::span<zp::TransparentMeshElementTriangle const> triangles) {
    assert(isUpdating());
    appendTriangles(transparentTriangleMeshBuffer, triangles);
}

void VertexBufferStore::overlappedTriangleVertices(std::span<zp::OverlappedMeshTriangle const> triangles) {
    assert(isUpdating());
    appendTriangles(overlappedTriangleMeshBuffer, triangles);
}

// Unlike the other triangle kinds here, each contour triangle gets a draw range of its own, three
// vertices long.
void VertexBufferStore::contourVertices(std::span<zp::MeshContourTriangle const> triangles) {
    assert(isUpdating());
    auto& buffer = contourMeshBuffer;
    buffer.makeRoom(triangles.size() * 3, triangles.size());
    for (auto const& t : triangles) {
        auto const start = int64_t(buffer.mesh.size());
        MeshZephanId const id = t.zephanId;
        buffer.mesh.push_back({t.p0, t.color, id, 0});
        buffer.mesh.push_back({t.p1, t.color, id, 0});
        buffer.mesh.push_back({t.p2, t.color, id, 0});
        buffer.appendRange(start, 3);
    }
}

// Each segment becomes its own strip of four vertices, carrying its place along the line as a
// fraction of the total length. For points (0,0,0), (3,0,0), (3,1,0) the total is 4: the first
// segment runs from 0 to 0.75, the second from 0.75 to 1.
void VertexBufferStore::polyline(float lineWidth, float4 color, uint8_t style, zp::ZephanId id,
                                 std::span<float3 const> points) {
    assert(isUpdating());
    // Without a segment there is nothing to draw, and for no points size() - 1 would wrap round to
    // a huge count.
    if (points.size() < 2) return;
    float total = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) total += segmentLength(points[i], points[i + 1]);
    // Coincident points give no length to divide by: every position is the start.
    auto fraction = [total](float s) { return total > 0 ? s / total : 0.0f; };

    auto& buffer = polylinesVertexBuffer;
    buffer.makeRoom((points.size() - 1) * 4, points.size() - 1);
    MeshZephanId const meshId = id;
    float s = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        float const segment = segmentLength(points[i], points[i + 1]);
        float const u0 = fraction(s), u1 = fraction(s + segment);
        auto const start = int64_t(buffer.mesh.size());
        auto vertex = [&](float3 p, float u) {
            return PolylineTriStripVertex{p, color, lineWidth, u, total, style, meshId, 0};
        };
        // Both copies of an end point are identical records; only their order within the strip
        // tells them apart, so it must be kept.
        buffer.mesh.push_back(vertex(points[i], u0));
        buffer.mesh.push_back(vertex(points[i + 1], u1));
        buffer.mesh.push_back(vertex(points[i], u0));
        buffer.mesh.push_back(vertex(points[i + 1], u1));
        buffer.appendRange(start, 4);
        s += segment;
    }
}

void VertexBufferStore::text(std::span<zp::MeshTextVertex const> vertices) {
    static_assert(sizeof(zp::MeshTextVertex) == sizeof(TextVertex));
    static_assert(offsetof(zp::MeshTextVertex, transformation) == offsetof(TextVertex, transformation));
    static_assert(offsetof(zp::MeshTextVertex, color) == offsetof(TextVertex, color));
    assert(isUpdating());
    auto& buffer = textVertexBuffer;
    // Four vertices make a glyph, and a remainder is ignored: 10 vertices give 2 glyphs.
    std::size_t const glyphs = vertices.size() / 4;
    buffer.makeRoom(glyphs * 4, glyphs);
    for (std::size_t g = 0; g < glyphs; ++g) {
        auto const start = int64_t(buffer.mesh.size());
        for (std::size_t k = 0; k < 4; ++k) {
            auto const& v = vertices[g * 4 + k];
            buffer.mesh.push_back({v.position, v.textureCoordinate, v.pixelSize, v.transformation, v.color});
        }
        buffer.appendRange(start, 4);
    }
}

void VertexBufferStore::symbol(zp::MeshSymbolVertex const& symbol) {
    assert(isUpdating());
    auto& buffer = symbolsVertexBuffer;
    float const w = symbolTextureWidth;
    // Markers lie side by side in the strip, so symbol 3 spans u from 3w to 4w.
    float const u0 = w * float(symbol.symbol);
    buffer.makeRoom(4, 1);
    auto const start = int64_t(buffer.mesh.size());
    for (float2 uv : {float2{u0, 0}, float2{u0 + w, 0}, float2{u0, 1}, float2{u0 + w, 1}})
        buffer.mesh.push_back({symbol.position, uv, 8, 8});
    buffer.appendRange(start, 4, 0);
}

// The label is painted again only when its text changes, but its picture is added to textures on
// each call, as the range refers to it by index. A null label draws nothing, while an empty one
// that is not null still gets a box. If painting fails, the previous cached label stays.
void VertexBufferStore::tooltip(float3 anchor, QString const& label) {
    assert(isUpdating());
    if (label.isNull()) return;
    if (!currentTooltip || currentTooltip->label != label) {
        auto texture = makeTooltipTexture(label);
        if (!texture) return;
        currentTooltip = ToolTipTexture{label, *texture};
    }
    QImage const& texture = currentTooltip->texture;
    textures.push_back(texture);
    auto const textureIndex = int32_t(textures.size() - 1);
    // The picture is painted at twice the box size, so a box 100 wide gives 200 pixels and a size
    // of 50; fractions are dropped.
    auto const sizeX = uint32_t(double(texture.width()) * 0.25);
    auto const sizeY = uint32_t(double(texture.height()) * 0.25);
    auto& buffer = symbolsVertexBuffer;
    buffer.makeRoom(4, 1);
    auto const start = int64_t(buffer.mesh.size());
    for (float2 uv : {float2{0, 0}, float2{1, 0}, float2{0, 1}, float2{1, 1}})
        buffer.mesh.push_back({anchor, uv, sizeX, sizeY});
    buffer.appendRange(start, 4, textureIndex);
}

}  // namespace view3d
