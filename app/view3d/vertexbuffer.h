// One kind of primitive in the vertex-buffer store: the CPU array of vertex
// records (permanent part, then the temporary tail), its draw ranges, the
// per-vertex mark bytes, and the spans the renderer still has to upload.
#pragma once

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
    static constexpr std::size_t kKeptSlack = 4096;  // records; below this nothing is handed back

    std::vector<Vertex> mesh;
    std::vector<VertexBufferIndexes> indexes;
    int64_t vertexCountBeforeTemporary = 0;
    int64_t vertexIndexesCountBeforeTemporary = 0;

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
    // The GPU copy must follow mesh from vertex `from` on; marks there start cleared.
    void rebuildFrom(std::size_t from) {
        from = std::min(from, std::min(states.size(), mesh.size()));
        states.resize(mesh.size());
        std::fill(states.begin() + std::ptrdiff_t(from), states.end(), uint8_t(0));
        meshDirty.add(from, mesh.size());
        statesDirty.add(from, mesh.size());
        ++generation;
    }
    // Hands back storage far beyond what the records need, as after a large preview
    // went; a buffer that keeps its size keeps its storage.
    void shrinkToFit() {
        auto shrink = [](auto& records) {
            if (records.capacity() > 2 * records.size() + kKeptSlack) records.shrink_to_fit();
        };
        shrink(mesh);
        shrink(states);
        shrink(indexes);
    }
    void appendRange(int64_t start, int64_t count, int32_t texture = 0) {
        indexes.push_back({start, count, texture, std::nullopt});
    }
};

}  // namespace view3d
