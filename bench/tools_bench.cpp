// Tool frame costs: posting to the latest-only queue (goal under 10 us), one pick
// for the default tool's filter over a document of about 200,000 triangles (goal
// under 10 ms, one per pointer move), and one commit-frame preview of an extrude
// pocket in a 500-face plate (compare with BM_EngineExtrudePreviewAgainst500Faces).
#include "bench/quickrun.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/tools/defaultinputmanager.h"
#include "engine/tools/latesttaskqueue.h"
#include "kernel/pk.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace zp;

// The wait sits after the loop, so the time counted per iteration is the post alone and not the
// draining of what is still queued.
void BM_LatestTaskQueuePost(benchmark::State& state) {
    LatestTaskQueue queue;
    for (auto _ : state) queue.post([] {});
    queue.waitUntilIdle();
}
BENCHMARK(BM_LatestTaskQueuePost)->Unit(benchmark::kMicrosecond);

// The holes are centred at fractions i / (holesX + 1) of each side, so none sits on an edge: 26
// across 0.4 stand 0.4 / 27, about 0.0148, apart, and the radius of 0.003 leaves material between
// them.
std::shared_ptr<ParasolidBodyElement> plateWithHoles(double3 corner, int holesX, int holesY, double x, double y,
                                                     double z) {
    std::vector<double> holes;
    for (int i = 1; i <= holesX; ++i)
        for (int j = 1; j <= holesY; ++j) holes.insert(holes.end(), {x * i / (holesX + 1), y * j / (holesY + 1), 0.003});
    const double c[3] = {corner.x, corner.y, corner.z}, size[3] = {x, y, z};
    int plate = 0;
    // The list is flat, three numbers per hole (x, y, radius), hence the division: 26 by 19 holes
    // give 1482 numbers and a count of 494.
    PKX_BODY_create_plate(c, size, int(holes.size() / 3), holes.data(), &plate);
    return std::make_shared<ParasolidBodyElement>(plate);
}

// The engine is shared by the whole process, so a benchmark that uses the document calls this
// first to drop what an earlier one left.
void startDocument() {
    Engine& engine = Engine::shared();
    engine.kernel = std::make_shared<KernelServices>();
    engine.clearDatabase();
}

void BM_PickForFilterOn200kTriangles(benchmark::State& state) {
    startDocument();
    Engine& engine = Engine::shared();
    size_t triangles = 0;
    // Rows are 0.35 apart and plates 0.3 deep, so they never touch. The cap of 100 rows ends the
    // loop even if the plates draw too few triangles; the counter reports the number reached.
    for (int row = 0; triangles < 200000 && row < 100; ++row) {
        auto plate = plateWithHoles({0, 0.35 * row, 0}, 26, 19, 0.4, 0.3, 0.01);
        plate->visibility = Element::Visible;
        plate->generateVertexBuffers(false);
        triangles += plate->drawable->geometry->stats().meshElementTriangleCount;
        engine.database->perform([&](std::shared_ptr<Database> const& db) { db->append(plate); });
    }
    auto tool = std::make_shared<DefaultInputManager>();
    TouchEvent event;
    // The ray falls on the middle of the first plate, halfway between hole columns 13 and 14 (13.5
    // * 0.4 / 27 = 0.2), so it meets the top face and not a hole.
    event.rayOrigin = {0.2, 0.15, 10};
    event.rayDirection = {0, 0, -1};
    event.pickTolerance = 1e-4;
    for (auto _ : state) benchmark::DoNotOptimize(tool->pickForFilter(event));
    state.counters["triangles"] = double(triangles);
    engine.clearDatabase();
}
BENCHMARK(BM_PickForFilterOn200kTriangles)->Unit(benchmark::kMillisecond);

// The frame's preview: extrude, draw the changed plate finely, go back to the start mark.
void BM_CommitFramePreviewAgainst500Faces(benchmark::State& state) {
    startDocument();
    Engine& engine = Engine::shared();
    const int holesX = bench::sized(26, 4), holesY = bench::sized(19, 3);
    constexpr double x = 0.4, y = 0.3, z = 0.01, side = 0.005, depth = 0.005;
    auto plate = plateWithHoles({0, 0, 0}, holesX, holesY, x, y, z);
    plate->visibility = Element::Visible;
    plate->generateVertexBuffers(false);
    engine.database->perform([&](std::shared_ptr<Database> const& db) { db->append(plate); });
    // 1.5 pitches is midway between the first two holes each way. At full size x0 is 0.0222 -
    // 0.0025 = 0.0197, and the square ends at 0.0247, clear of the holes' rims at 0.0178 and
    // 0.0266.
    const double x0 = 1.5 * x / (holesX + 1) - side / 2, y0 = 1.5 * y / (holesY + 1) - side / 2;
    Contour square;
    const double2 corners[] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    // The modulo joins the last corner to the first, which closes the contour.
    for (int i = 0; i < 4; ++i) square.addCurve(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4]));
    const std::vector<Contour> contours{square};
    // The sketch plane lies on the plate's top face with its normal outward, so the negative depth
    // below cuts inward, 0.005 into a thickness of 0.01.
    auto plane = std::make_shared<Workplane>(Workplane::fromOriginXAxisAndNormal({0, 0, z}, {1, 0, 0}, {0, 0, 1}));
    CommitFrame frame;
    const CommitFrame::Operation operation = [&](std::shared_ptr<Database> const& document) {
        return parasolid::extrudeWithBoolean(contours, plane, BooleanMode::automatic,
                                             document->getAllParasolidVisibleElements(), false, -depth, 0);
    };
    const bool fine = state.range(0) != 0;
    // A result that tests true is the failure here, not the success.
    for (auto _ : state)
        if (frame.preview(operation, std::nullopt, fine)) state.SkipWithError("the preview failed");
    engine.clearDatabase();
}
// 1: drawn with fine tolerances, 0: with the normal ones.
BENCHMARK(BM_CommitFramePreviewAgainst500Faces)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
