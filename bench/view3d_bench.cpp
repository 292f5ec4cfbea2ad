// The 3D view's per-frame camera work (on-screen view matrices during an
// animation, the blended projection and the shading record from cached settings)
// beside a bare 4x4 matrix product, with the heap allocations each frame makes.
#include "app/services/usersettings.h"
#include "app/view3d/viewparameters.h"
#include "bridge/engineforwarder.h"

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of the program: the figure that matters is the
// difference across the measured loop.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

double benchNow = 1000;
double benchClock() { return benchNow; }

static void MatrixProductReference(benchmark::State& state) {
    simd::float4x4 a = view3d::lookAt({-2, -2, 2}, {0, 0, 0}, {0, 0, 1});
    const simd::float4x4 b = view3d::uniformScale(0.6f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        simd::float4x4 product = a * b;
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(MatrixProductReference);

static void FrameCameraWork(benchmark::State& state) {
    QTemporaryDir folder;
    UserSettings settings(std::make_unique<QSettings>(folder.filePath("bench.ini"), QSettings::IniFormat));
    EngineForwarder engine;
    ViewParameters running(engine, settings, benchClock);
    running.resize({1280, 800});
    benchNow = 1000;
    running.rotateToTopView();  // a view animation and a projection blend start now
    benchNow = 1000.15;         // read half-way, so every part of the blend runs

    const long before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(running.currentViewMatrices());
        benchmark::DoNotOptimize(running.currentProjectionMatrix());
        benchmark::DoNotOptimize(running.shadingUniforms());
    }
    state.counters["allocations_per_frame"] =
        benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
}
BENCHMARK(FrameCameraWork);

}  // namespace
