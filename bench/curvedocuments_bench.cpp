// Round-tripping a sketch's worth of 1,000 curves through their documents and the
// stored text (goal for a whole sketch: under 50 ms), beside the JSON library alone
// parsing and printing the same text as reference.
#include "engine/curvedocuments.h"
#include "engine/jsondocument.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Curve = std::shared_ptr<zp::Geometry2D>;

// A mix like a drawn sketch: mostly segments, rectangles as closed polylines,
// circles, arcs and a few Bezier curves, with coordinates that print at full length.
std::vector<Curve> sampleSketch() {
    std::vector<Curve> curves;
    for (int i = 0; i < 1000; ++i) {
        const zp::double2 o{0.0137 * i, -0.0071 * (i % 37)};
        Curve curve;
        switch (i % 8) {
        case 0:
        case 1:
        case 2: curve = std::make_shared<zp::Segment2D>(o, o + zp::double2{0.1 / 3, 0.2 / 7}); break;
        case 3:
            curve = std::make_shared<zp::Polyline2D>(*zp::Polyline2D::polylineFromRectangle(o, o + zp::double2{0.05, 0.03}));
            break;
        case 4: curve = std::make_shared<zp::Circle2D>(o, 0.01 + 0.001 * (i % 13)); break;
        case 5:
            curve = std::make_shared<zp::Arc2D>(o, 0.02, o + zp::double2{0.02, 0},
                                                o + 0.02 * zp::double2{std::cos(0.1 * i), std::sin(0.1 * i)});
            break;
        case 6: curve = std::make_shared<zp::QuadraticBezier2D>(o, o + zp::double2{0.01, 0.02}, o + zp::double2{0.03, 0}); break;
        default:
            curve = std::make_shared<zp::CubicBezier2D>(o, o + zp::double2{0, 0.01}, o + zp::double2{0.02, 0.02},
                                                        o + zp::double2{0.03, 0});
        }
        curve->zephanId = zp::ZephanId(zp::ZephanId::Type::SketchGeometry, 7, uint32_t(i + 1));
        curves.push_back(std::move(curve));
    }
    return curves;
}

}  // namespace

static void RoundTripThousandCurves(benchmark::State& state) {
    const auto curves = sampleSketch();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = zp::documentText(nlohmann::json(curves));
        const auto back = nlohmann::json::parse(text).get<std::vector<Curve>>();
        bytes = text.size();
        benchmark::DoNotOptimize(back.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(RoundTripThousandCurves)->Unit(benchmark::kMillisecond);

static void RoundTripThousandCurvesReference(benchmark::State& state) {
    const std::string text = zp::documentText(nlohmann::json(sampleSketch()));
    for (auto _ : state) {
        const std::string again = zp::documentText(nlohmann::json::parse(text));
        benchmark::DoNotOptimize(again.data());
    }
}
BENCHMARK(RoundTripThousandCurvesReference)->Unit(benchmark::kMillisecond);
