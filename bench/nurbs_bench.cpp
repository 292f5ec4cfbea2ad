// NURBS curves through temporary kernel curves: key points of a curve through 50
// points (goal: under 50 ms; each point splits the curve at self-intersections and
// evaluates it) and flattening of a curve of 1,000 control points (goal: under 5 ms).
#include "engine/engine.h"
#include "engine/geometry2d/nurbs2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A wave 0.5 m long that never crosses itself.
std::vector<zp::double2> wave(int n) {
    std::vector<zp::double2> points;
    for (int i = 0; i < n; ++i) {
        const double x = 0.5 * i / (n - 1);
        points.push_back({x, 0.05 * std::sin(x * 40) + 0.01 * std::cos(x * 97)});
    }
    return points;
}

void useDefaultTolerances() {
    auto& configuration = zp::Engine::shared().configuration;
    configuration.maxMeshAngleError = std::numbers::pi / 30;
    configuration.maxMeshChordalError = 0.0001;
}

}  // namespace

static void KeyPointsOfFiftyPointCurve(benchmark::State& state) {
    useDefaultTolerances();
    auto curve = zp::Nurbs2D::makeByInterpolation(wave(50));
    std::size_t keys = 0;
    for (auto _ : state) {
        auto points = curve->keyPoints();
        keys = points->size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["keyPoints"] = double(keys);
}
BENCHMARK(KeyPointsOfFiftyPointCurve)->Unit(benchmark::kMillisecond);

static void FlattenThousandPoleCurve(benchmark::State& state) {
    useDefaultTolerances();
    auto curve = zp::Nurbs2D::makeByControlPoints(wave(1000));
    std::size_t count = 0;
    for (auto _ : state) {
        auto points = curve->flatten();
        count = points->size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(count);
}
BENCHMARK(FlattenThousandPoleCurve)->Unit(benchmark::kMillisecond);
