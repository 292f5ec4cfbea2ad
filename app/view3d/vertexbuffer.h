// One kind of primitive in the vertex-buffer store: the CPU array of vertex
// records (permanent part, then the temporary tail), its draw ranges, the
// per-vertex mark bytes, and the spans the renderer still has to upload.
#pragma once

#include "app/view3d/gpurecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace view3d {

// One draw call over a buffer.
struct VertexBufferIndexes {
    int64_t vertexStart = 0;
    int64_t vertexCount = 0;
    int32_t textureIndex = 0;          // entry of the store's textures (sprites only)
    std::optional<std::string> name;   // gizmo part name

    bool operator==(VertexBufferIndexes const&) const = default;
};

// A half-open span of vertices that changed since the renderer last uploaded.
struct DirtySpan {
    std::size_t begin = std::numeric_limits<std::size_t>::max();
    std::size_t end = 0;

    bool empty() const { return begin >= end; }
    void add(std::size_t from, std::size_t to) {
        if (from >= to) return;
        begin = std::min(begin, from);
        end = std::max(end, to);
    }
    void clear() { *this = DirtySpan{}; }
};

template <class Vertex> struct VertexBuffer {
    // Records of slack a buffer may keep beyond a quarter of its size; below this no
    // storage is handed back.
    static constexpr std::size_t kKeptSlack = 1024;

    std::vector<Vertex> mesh;
    std::vector<VertexBufferIndexes> indexes;
    int64_t vertexCountBeforeTemporary = 0;
    int64_t vertexIndexesCountBeforeTemporary = 0;
    // The last temporary tail: the room a permanent part keeps behind it for the next.
    std::size_t tailVertices = 0;
    std::size_t tailRanges = 0;

    // Hover and selection marks, one byte per vertex of mesh (see MarkBits).
    std::vector<uint8_t> states;
    DirtySpan meshDirty;
    DirtySpan statesDirty;
    // Bumped whenever mesh is rebuilt, so a fresh renderer knows what it has.
    uint64_t generation = 0;

    bool hasContent() const { return !mesh.empty(); }

    void clear() {
        mesh.clear();
        indexes.clear();
        vertexCountBeforeTemporary = 0;
        vertexIndexesCountBeforeTemporary = 0;
    }
    void cutToPermanentPart() {
        mesh.resize(std::size_t(vertexCountBeforeTemporary));
        indexes.resize(std::size_t(vertexIndexesCountBeforeTemporary));
    }
    void recordPermanentPart() {
        vertexCountBeforeTemporary = int64_t(mesh.size());
        vertexIndexesCountBeforeTemporary = int64_t(indexes.size());
    }
    void recordTail() {
        tailVertices = mesh.size() - std::size_t(vertexCountBeforeTemporary);
        tailRanges = indexes.size() - std::size_t(vertexIndexesCountBeforeTemporary);
    }
    void forgetTail() { tailVertices = tailRanges = 0; }
    // Room for `vertices` more records and `ranges` more ranges.
    void makeRoom(std::size_t vertices, std::size_t ranges) {
        grow(mesh, vertices, std::size_t(vertexCountBeforeTemporary));
        grow(indexes, ranges, std::size_t(vertexIndexesCountBeforeTemporary));
    }
    // The GPU copy must follow mesh from vertex `from` on; marks there start cleared.
    void rebuildFrom(std::size_t from) {
        from = std::min(from, std::min(states.size(), mesh.size()));
        // The marks take the room the records were given.
        if (states.capacity() < mesh.size()) states.reserve(mesh.capacity());
        states.resize(mesh.size());
        std::fill(states.begin() + std::ptrdiff_t(from), states.end(), uint8_t(0));
        meshDirty.add(from, mesh.size());
        statesDirty.add(from, mesh.size());
        ++generation;
    }
    // Hands back storage beyond what the permanent part and a tail like the last one
    // need, as after a large preview went or once a permanent part grew by doubling.
    void fitStorage() {
        auto const vertices = std::size_t(vertexCountBeforeTemporary) + tailVertices;
        fit(mesh, vertices);
        fit(states, vertices);
        fit(indexes, std::size_t(vertexIndexesCountBeforeTemporary) + tailRanges);
    }
    void appendRange(int64_t start, int64_t count, int32_t texture = 0) {
        grow(indexes, 1, std::size_t(vertexIndexesCountBeforeTemporary));
        indexes.push_back({start, count, texture, std::nullopt});
    }

protected:
    // Grows geometrically in what lies behind `kept` only: the permanent part of a
    // temporary update is not doubled for a small preview behind it.
    template <class T> static void grow(std::vector<T>& records, std::size_t extra, std::size_t kept) {
        std::size_t const needed = records.size() + extra;
        if (needed <= records.capacity()) return;
        kept = std::min(kept, records.size());
        records.reserve(std::max(needed, kept + 2 * (needed - kept)));
    }
    // Storage for `wanted` records and an eighth more, once it holds over a quarter more.
    template <class T> static void fit(std::vector<T>& records, std::size_t wanted) {
        wanted = std::max(wanted, records.size());
        if (records.capacity() <= wanted + wanted / 4 + kKeptSlack) return;
        std::vector<T> fitted;
        fitted.reserve(wanted + wanted / 8);
        fitted.assign(records.begin(), records.end());
        records.swap(fitted);
    }
};

// The model's opaque faces: vertices shared within a face, three corners (vertex
// numbers) a triangle, and the run of vertices each face owns. Its ranges count corners.
template <class Vertex> struct IndexedVertexBuffer : VertexBuffer<Vertex> {
    using Base = VertexBuffer<Vertex>;

    std::vector<uint32_t> corners;
    std::vector<FaceRun> runs;
    std::size_t cornerCountBeforeTemporary = 0;
    std::size_t runCountBeforeTemporary = 0;
    std::size_t tailCorners = 0;
    DirtySpan cornersDirty;

    void clear() {
        Base::clear();
        corners.clear();
        runs.clear();
        cornerCountBeforeTemporary = runCountBeforeTemporary = 0;
    }
    void cutToPermanentPart() {
        Base::cutToPermanentPart();
        corners.resize(cornerCountBeforeTemporary);
        runs.resize(runCountBeforeTemporary);
    }
    void recordPermanentPart() {
        Base::recordPermanentPart();
        cornerCountBeforeTemporary = corners.size();
        runCountBeforeTemporary = runs.size();
    }
    void recordTail() {
        Base::recordTail();
        tailCorners = corners.size() - cornerCountBeforeTemporary;
    }
    void forgetTail() {
        Base::forgetTail();
        tailCorners = 0;
    }
    void makeRoomForCorners(std::size_t extra) { Base::grow(corners, extra, cornerCountBeforeTemporary); }
    void rebuildFrom(std::size_t from, std::size_t fromCorner) {
        Base::rebuildFrom(from);
        cornersDirty.add(std::min(fromCorner, corners.size()), corners.size());
    }
    void fitStorage() {
        Base::fitStorage();
        std::size_t const wanted = std::max(corners.size(), cornerCountBeforeTemporary + tailCorners);
        if (corners.capacity() > wanted + wanted / 4 + Base::kKeptSlack) {
            std::vector<uint32_t> fitted;
            fitted.reserve(wanted + wanted / 8);
            fitted.assign(corners.begin(), corners.end());
            corners.swap(fitted);
        }
    }
};

}  // namespace view3d
