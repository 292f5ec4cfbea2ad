// The vertex-buffer store's end-of-update conversion and its mark passes, each
// beside a plain copy of the same engine records in the same run, so the figures
// to read are ratios.
#include "app/view3d/vertexbufferstore.h"

#include "bench/benchapplication.h"
#include "bench/quickrun.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using view3d::VertexBufferStore;

// The store paints its sprite strip; a GUI application serves that when no other
// benchmark has made the program's application object yet.
void application() { benchApplication(); }

// Bodies of 1000 triangles each, six faces per body.
std::vector<zp::MeshElementTriangle> triangles(std::size_t count) {
    std::vector<zp::MeshElementTriangle> result(count);
    for (std::size_t i = 0; i < count; ++i) {
        float const x = float(i % 1000) * 1e-3f;
        zp::float3 const n{0, 0, 1};
        result[i] = {{x, 0, 0}, n, {x + 1e-3f, 0, 0}, n, {x, 1e-3f, 0}, n, {0.7f, 0.7f, 0.7f, 1},
                     {4, uint32_t(1 + i / 1000), uint32_t(1 + (i % 1000) / 167)}};
    }
    return result;
}

// Polylines of ten segments, twelve edges per body.
void pushPolylines(VertexBufferStore& store, std::size_t segments) {
    std::vector<zp::float3> points(11);
    for (std::size_t k = 0; k < points.size(); ++k) points[k] = {float(k) * 0.1f, 0, 0};
    for (std::size_t p = 0; p < segments / 10; ++p)
        store.polyline(1.5f, {0, 0, 0, 1}, 0, {3, uint32_t(1 + p / 12), uint32_t(1 + p % 12)}, points);
}

void BM_StoreUpdate500kTriangles100kSegments(benchmark::State& state) {
    application();
    auto const records = triangles(500000);
    VertexBufferStore store;
    store.setGridStepSource([] { return 0.001; });
    for (auto _ : state) {
        store.beginUpdatingBuffers();
        store.triangleVertices(records);
        pushPolylines(store, 100000);
        store.endUpdatingBuffers();
        benchmark::DoNotOptimize(store.triangleMeshBuffer.mesh.data());
    }
}
BENCHMARK(BM_StoreUpdate500kTriangles100kSegments)->Unit(benchmark::kMillisecond);

// The reference: copying the same triangle records and polyline points once.
void BM_PlainCopy500kTriangles100kSegments(benchmark::State& state) {
    auto const records = triangles(500000);
    std::vector<zp::float3> points(100000 * 2);
    for (auto _ : state) {
        std::vector<zp::MeshElementTriangle> copy(records.size());
        std::memcpy(copy.data(), records.data(), records.size() * sizeof(records[0]));
        std::vector<zp::float3> pointCopy(points);
        benchmark::DoNotOptimize(copy.data());
        benchmark::DoNotOptimize(pointCopy.data());
    }
}
BENCHMARK(BM_PlainCopy500kTriangles100kSegments)->Unit(benchmark::kMillisecond);

// A push of 32,000 mesh shells of twelve facets, each facet an id of its own, as an
// STL of separate cubes gives, and one shell selected again afterwards.
void BM_StoreUpdate32000ShellsThenSelectOne(benchmark::State& state) {
    application();
    const uint32_t shells = bench::sized(32000u, 100u);
    std::vector<zp::MeshElementTriangle> records(std::size_t(shells) * 12);
    zp::float3 const n{0, 0, 1};
    for (std::size_t i = 0; i < records.size(); ++i) {
        float const x = float(i % 1000) * 1e-3f;
        records[i] = {{x, 0, 0}, n, {x + 1e-3f, 0, 0}, n, {x, 1e-3f, 0}, n, {0.7f, 0.7f, 0.7f, 1},
                      {12, uint32_t(1 + i / 12), uint32_t(1 + i % 12)}};
    }
    VertexBufferStore store;
    store.setGridStepSource([] { return 0.001; });
    for (auto _ : state) {
        store.beginUpdatingBuffers();
        store.triangleVertices(records);
        store.endUpdatingBuffers();
        store.select({{12, shells / 2, 0}});
        benchmark::DoNotOptimize(store.triangleMeshBuffer.mesh.data());
    }
}
BENCHMARK(BM_StoreUpdate32000ShellsThenSelectOne)->Unit(benchmark::kMillisecond);

// A hover moving between two bodies in a store of about range(0) vertices.
void BM_HoverChangeOneBody(benchmark::State& state) {
    application();
    auto const records = triangles(std::size_t(state.range(0)) / 3);
    VertexBufferStore store;
    store.setGridStepSource([] { return 0.001; });
    store.beginUpdatingBuffers();
    store.triangleVertices(records);
    store.endUpdatingBuffers();
    uint32_t body = 1;
    for (auto _ : state) {
        store.highlight({{6, body, 0}});
        body = body == 1 ? 2 : 1;
    }
}
BENCHMARK(BM_HoverChangeOneBody)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_SelectEverything(benchmark::State& state) {
    application();
    auto const records = triangles(333334);
    VertexBufferStore store;
    store.setGridStepSource([] { return 0.001; });
    store.beginUpdatingBuffers();
    store.triangleVertices(records);
    store.endUpdatingBuffers();
    std::vector<view3d::MeshZephanId> all;
    for (uint32_t body = 1; body <= 334; ++body) all.push_back({6, body, 0});
    for (auto _ : state) {
        store.select(all);
        store.select({});
    }
}
BENCHMARK(BM_SelectEverything)->Unit(benchmark::kMillisecond);

}  // namespace
