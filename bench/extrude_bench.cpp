// One extrude preview as the extrude tool runs it on every keystroke: go to the start
// mark, extrude a sketch square downwards in automatic mode against a 500-face plate
// (clash test, then the cut). Compare with the layer and OCCT figures beside it.
#include "engine/engine.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidextrude.h"
#include "kernel/pk.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_EngineExtrudePreviewAgainst500Faces(benchmark::State& state) {
    using namespace zp;
    Engine& engine = Engine::shared();
    engine.kernel = std::make_shared<KernelServices>();
    engine.parasolid.restart();
    // The plate and the pocket of the layer benchmark: 494 holes, a 5 mm square between four.
    constexpr int holesX = 26, holesY = 19;
    constexpr double x = 0.4, y = 0.3, z = 0.01, radius = 0.003, side = 0.005, depth = 0.005;
    std::vector<double> holes;
    for (int i = 1; i <= holesX; ++i)
        for (int j = 1; j <= holesY; ++j) holes.insert(holes.end(), {x * i / (holesX + 1), y * j / (holesY + 1), radius});
    const double corner[3] = {0, 0, 0}, size[3] = {x, y, z};
    int plate = 0;
    PKX_BODY_create_plate(corner, size, int(holes.size() / 3), holes.data(), &plate);
    auto targets = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>(
        1, std::make_shared<ParasolidBodyElement>(plate));
    const double x0 = 1.5 * x / (holesX + 1) - side / 2, y0 = 1.5 * y / (holesY + 1) - side / 2;
    Contour square;
    const double2 corners[] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    for (int i = 0; i < 4; ++i) square.addCurve(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4]));
    const std::vector<Contour> contours{square};
    auto plane = std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal({0, 0, z}, {1, 0, 0}, {0, 0, 1}));
    int start = 0;
    PK_PARTITION_make_pmark_2(engine.parasolid.partition, nullptr, &start);
    for (auto _ : state) {
        pkx::PmarkGotoResults back;
        PK_PMARK_goto_2(start, nullptr, &back);
        PK_MEMORY_free(back.new_entities);
        PK_MEMORY_free(back.modified);
        PK_MEMORY_free(back.deleted);
        BooleanOperationResult r =
            parasolid::extrudeWithBoolean(contours, plane, BooleanMode::automatic, targets, false, -depth, 0);
        if (r.error || r.modifiedBodies.size() != 1) state.SkipWithError("the extrude did not cut the pocket");
    }
    engine.parasolid.restart();
}

}  // namespace

BENCHMARK(BM_EngineExtrudePreviewAgainst500Faces)->Unit(benchmark::kMillisecond)->UseRealTime();
