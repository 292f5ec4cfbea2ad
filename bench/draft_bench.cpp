// A drafted extrude preview as the extrude tool runs it: go to the start mark and
// extrude a 10 mm profile 10 mm with a 0.1 rad draft. The undrafted square is the
// reference; a free-form profile takes the rebuilt-loft path.
#include "engine/engine.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidextrude.h"
#include "kernel/pk.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Passed as the benchmark's argument and cast back from state.range(0), so each value registered
// below gives one row.
enum Profile { plainSquare, draftedSquare, draftedFreeForm };

void BM_EngineDraftedExtrude(benchmark::State& state) {
    using namespace zp;
    Engine& engine = Engine::shared();
    engine.kernel = std::make_shared<KernelServices>();
    engine.parasolid.restart();
    Contour profile;
    const Profile kind = Profile(state.range(0));
    if (kind == draftedFreeForm) {
        auto ellipse = std::make_shared<Ellipse2D>(double2{0, 0}, 0.008, 0.005, 0.0);
        profile.addCurve(Nurbs2D::makeNurbs2DFromEllipse2D(ellipse));
    } else {
        // Metres, so 0.01 is 10 mm. The modulo closes the loop: the last segment, i = 3, runs from
        // corner 3 back to corner 0.
        const double2 corners[] = {{0, 0}, {0.01, 0}, {0.01, 0.01}, {0, 0.01}};
        for (int i = 0; i < 4; ++i) profile.addCurve(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4]));
    }
    const std::vector<Contour> contours{profile};
    // Radians. Over the 10 mm height, 0.1 moves a wall sideways by 10 * tan(0.1), about 1 mm.
    const double draft = kind == plainSquare ? 0 : 0.1;
    auto plane = std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    int start = 0;
    // Marked before the first extrude, so going back removes the body the previous iteration made
    // and each pass starts from the same partition.
    PK_PARTITION_make_pmark_2(engine.parasolid.partition, nullptr, &start);
    for (auto _ : state) {
        pkx::PmarkGotoResults back;
        PK_PMARK_goto_2(start, nullptr, &back);
        // The goto leaves these arrays to the caller; unfreed, they would pile up with each
        // iteration.
        PK_MEMORY_free(back.new_entities);
        PK_MEMORY_free(back.modified);
        PK_MEMORY_free(back.deleted);
        BooleanOperationResult r =
            parasolid::extrudeWithBoolean(contours, plane, BooleanMode::none, nullptr, false, 0.01, draft);
        if (r.error || r.newBodies.size() != 1) state.SkipWithError("the extrude made no solid");
    }
    // The rollback runs at the start of an iteration, so the last body is still in the partition
    // when the loop ends.
    engine.parasolid.restart();
}

}  // namespace

BENCHMARK(BM_EngineDraftedExtrude)
    ->Arg(plainSquare)
    ->Arg(draftedSquare)
    ->Arg(draftedFreeForm)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
