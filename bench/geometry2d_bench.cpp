// Flattening 10,000 sketch arcs at the default display tolerances (goal: under 50 ms),
// through the curve class (which reads the engine's settings) and through the plain
// flattening function as reference.
#include "engine/engine.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/arcflattening.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kDefaultAngle = std::numbers::pi / 30;
constexpr double kDefaultChord = 0.0001;

// Radii from 1 mm to 1 m and sweeps from a few degrees to nearly a whole turn.
std::vector<zp::Arc2D> sampleArcs() {
    std::vector<zp::Arc2D> arcs;
    for (int i = 0; i < 10000; ++i) {
        const double radius = 0.001 * std::pow(1000.0, (i % 97) / 96.0);
        const double start = 0.37 * i;
        const double sweep = 0.1 + 6.0 * ((i * 7919) % 1000) / 1000.0;
        const zp::double2 center{0.01 * (i % 100), 0.01 * (i / 100)};
        arcs.emplace_back(center, radius, center + radius * zp::double2{std::cos(start), std::sin(start)},
                          center + radius * zp::double2{std::cos(start + sweep), std::sin(start + sweep)});
    }
    return arcs;
}

}  // namespace

static void FlattenTenThousandArcs(benchmark::State& state) {
    auto& configuration = zp::Engine::shared().configuration;
    configuration.maxMeshAngleError = kDefaultAngle;
    configuration.maxMeshChordalError = kDefaultChord;
    const auto arcs = sampleArcs();
    std::size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const auto& arc : arcs) points += arc.flatten()->size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}
BENCHMARK(FlattenTenThousandArcs)->Unit(benchmark::kMillisecond);

static void FlattenTenThousandArcsReference(benchmark::State& state) {
    const auto arcs = sampleArcs();
    for (auto _ : state) {
        std::size_t points = 0;
        for (const auto& arc : arcs) points += zp::arc2DtoPolyline2D(arc, kDefaultChord, kDefaultAngle)->size();
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(FlattenTenThousandArcsReference)->Unit(benchmark::kMillisecond);
