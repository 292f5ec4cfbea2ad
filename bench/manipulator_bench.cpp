// Handle costs: the edge test of one mesh of 2,000 triangles (goal under 50 us), an
// arrow rebuild after a view change (goal under 100 us), and one run of the mesh
// generator as the build runs it (goal under 1 s).
#include "bench/quickrun.h"
#include "engine/engine.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/manipulator/gizmomeshmanager.h"
#include "engine/manipulator/gizmopicking.h"
#include "engine/manipulator/symbol3d.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// 2,000 small triangles in a row far from the ray, so every edge is tested.
zp::Symbol3D missedSymbol() {
    zp::Symbol3D s;
    for (int i = 0; i < 2000; ++i) {
        const float x = 100.0f + float(i);
        s.triangles->push_back(zp::OverlappedMeshTriangle{{x, 0, 0}, {0, 0, 1}, {x + 1, 0, 0}, {0, 0, 1}, {x, 1, 0},
                                                          {0, 0, 1}, {1, 1, 1, 1}, zp::kGizmoZephanId});
    }
    return s;
}

void GizmoSymbolMissAll2000(benchmark::State& state) {
    const auto symbol = missedSymbol();
    zp::TouchEvent e;
    e.rayOrigin = {0, 0, 10};
    e.rayDirection = {0, 0, -1};
    e.pickTolerance = 20;
    for (auto _ : state)
        benchmark::DoNotOptimize(zp::pickGizmoSymbol3D(symbol, zp::float4x4::identity(), e, e.rayDirection, 20));
}
BENCHMARK(GizmoSymbolMissAll2000)->Unit(benchmark::kMicrosecond);

void ArrowRebuildAfterViewChange(benchmark::State& state) {
    auto& engine = zp::Engine::shared();
    engine.resourcePath = MORVEL_RESOURCE_DIR;
    engine.setViewPort({1000, 1000});
    auto arrow = std::make_shared<zp::ArrowManipulator3D>(1, zp::double3{0, 0, 0}, zp::double3{1, 0, 0},
                                                          zp::ArrowManipulator3D::Type::Plain,
                                                          std::weak_ptr<zp::Manipulator3DDelegate>{});
    for (auto _ : state) {
        arrow->setNeedsRedraw();
        benchmark::DoNotOptimize(arrow->drawableGeometry());
    }
}
BENCHMARK(ArrowRebuildAfterViewChange)->Unit(benchmark::kMicrosecond);

void GizmoMeshGeneratorRun(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "morvel-gizmo-bench";
    std::filesystem::create_directories(folder);
    const std::string command = std::string("\"") + MORVEL_GIZMO_GENERATOR + "\" \"" + folder.string() + "\"";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(GizmoMeshGeneratorRun)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

}  // namespace
