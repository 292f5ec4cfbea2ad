// Redraw of a sketch after an edit: 200 segments forming a grid of cells and 50
// circles inside the cells (about 300 regions once the regions are computed).
// Goal: under 150 ms per redraw.
#include "engine/engine.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/sketch/sketchelement.h"

#include <benchmark/benchmark.h>

#include <numbers>

namespace {

using namespace zp;

std::shared_ptr<SketchElement> gridSketch() {
    auto sketch = makeSketchElement(std::make_shared<Workplane>(double3{0, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0}));
    auto add = [&](std::shared_ptr<Geometry2D> curve) { sketch->addGeometry(sketch->assignId(curve)); };
    // Cell sides along x and along y; the far border of the grid is left open.
    for (int i = 0; i < 100; ++i) {
        const double a = 0.01 * (i % 10), b = 0.01 * (i / 10);
        add(std::make_shared<Segment2D>(double2{a, b}, double2{a + 0.01, b}));
        add(std::make_shared<Segment2D>(double2{b, a}, double2{b, a + 0.01}));
    }
    for (int i = 0; i < 50; ++i)
        add(std::make_shared<Circle2D>(double2{0.005 + 0.01 * (i % 10), 0.005 + 0.01 * (i / 10)}, 0.003));
    return sketch;
}

void SketchRedraw(benchmark::State& state) {
    auto& configuration = Engine::shared().configuration;
    configuration.maxMeshAngleError = std::numbers::pi / 30;
    configuration.maxMeshChordalError = 0.0001;
    auto sketch = gridSketch();
    for (auto _ : state) sketch->generateVertexBuffers(false);
    state.counters["regions"] = double(sketch->contours.size());
}
BENCHMARK(SketchRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
