// Engine records and a store for the 3D view's store tests.
#pragma once

#include "app/view3d/vertexbufferstore.h"

#include <gtest/gtest.h>

#include <vector>

namespace view3d::test {

inline zp::MeshElementTriangle meshTriangle(zp::ZephanId id, float4 color = {1, 0, 0, 0.3f}, float z = 0) {
    float3 const n{0, 0, 1};
    return {{0, 0, z}, n, {1, 0, z}, n, {0, 1, z}, n, color, id};
}

inline zp::TransparentMeshElementTriangle transparentTriangle(zp::ZephanId id, float4 color) {
    float3 const n{0, 0, 1};
    return {{0, 0, 0}, n, {1, 0, 0}, n, {0, 1, 0}, n, color, id};
}

inline zp::MeshContourTriangle contourTriangle(zp::ZephanId id) {
    return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 1}, id};
}

// The id of vertex i of a buffer: its own, or in the indexed one its face's.
template <class Buffer> MeshZephanId idOfVertex(Buffer const& buffer, std::size_t i) {
    return buffer.mesh[i].meshZephanId;
}
inline MeshZephanId idOfVertex(IndexedVertexBuffer<FaceVertex> const& buffer, std::size_t i) {
    for (auto const& run : buffer.runs)
        if (i >= run.begin && i < run.end) return run.id;
    return {};
}

class StoreTest : public ::testing::Test {
protected:
    // A store that never asks the engine for its grid step.
    static std::unique_ptr<VertexBufferStore> makeStore(double gridStep = 0.5) {
        auto store = std::make_unique<VertexBufferStore>();
        store->setGridStepSource([gridStep] { return gridStep; });
        return store;
    }

    static void addPolyline(VertexBufferStore& store, zp::ZephanId id, std::vector<float3> const& points) {
        store.polyline(1.5f, {0, 0, 0, 1}, 0, id, points);
    }
};

}  // namespace view3d::test
