// Writing and reading the "meshtrivec" document of a 1M-triangle mesh (goal: under
// a second each way), beside one base64 pass over the same bytes as reference.
#include "engine/base64.h"
#include "engine/meshtrianglesdocument.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Triangles = std::vector<zp::BaseTriangle<zp::float3>>;
constexpr std::size_t kTriangles = 1'000'000;

Triangles makeMesh() {
    Triangles mesh(kTriangles);
    for (std::size_t i = 0; i < kTriangles; ++i) {
        const float f = float(i) * 1e-3f;
        mesh[i] = {{zp::float3{f, f + 1, f + 2}, zp::float3{-f, f, 0.5f}, zp::float3{f * 2, -f, f * 0.25f}}};
    }
    return mesh;
}

void MeshTrianglesEncode(benchmark::State& state) {
    const Triangles mesh = makeMesh();
    for (auto _ : state) {
        nlohmann::json document = mesh;
        benchmark::DoNotOptimize(document);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kTriangles));
}
BENCHMARK(MeshTrianglesEncode)->Unit(benchmark::kMillisecond);

void MeshTrianglesDecode(benchmark::State& state) {
    const nlohmann::json document = makeMesh();
    for (auto _ : state) {
        Triangles back = document.get<Triangles>();
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kTriangles));
}
BENCHMARK(MeshTrianglesDecode)->Unit(benchmark::kMillisecond);

// One pass over the packed bytes, without the per-triangle pieces.
void Base64WholeBlockReference(benchmark::State& state) {
    const std::string bytes(kTriangles * 36, '\x5A');
    for (auto _ : state) {
        const std::string text = zp::base64Encode(bytes.data(), bytes.size());
        std::string back = zp::base64Decode(text.data(), text.size());
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(Base64WholeBlockReference)->Unit(benchmark::kMillisecond);

}  // namespace
