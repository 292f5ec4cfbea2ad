// Redraw of a sketch after an edit: 200 segments and 50 circles cutting a grid into
// about 330 regions (once regions are computed).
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
    const double h = 0.01;  // cell side
    // 11 + 11 long lines: 100 cells.
    for (int i = 0; i <= 10; ++i) {
        add(std::make_shared<Segment2D>(double2{0, i * h}, double2{10 * h, i * h}));
        add(std::make_shared<Segment2D>(double2{i * h, 0}, double2{i * h, 10 * h}));
    }
    for (int cell = 0; cell < 100; ++cell) {
        const double x = (cell % 10) * h, y = (cell / 10) * h;
        // A diagonal in every cell, half the other diagonal in 78 of them.
        add(std::make_shared<Segment2D>(double2{x, y}, double2{x + h, y + h}));
        if (cell < 78) add(std::make_shared<Segment2D>(double2{x + h / 2, y + h / 2}, double2{x + h, y}));
        // A small circle in the upper triangle of 50 cells.
        if (cell % 2 == 0) add(std::make_shared<Circle2D>(double2{x + 0.25 * h, y + 0.7 * h}, 0.1 * h));
    }
    return sketch;
}

void SketchRedraw(benchmark::State& state) {
    auto& configuration = Engine::shared().configuration;
    configuration.maxMeshAngleError = std::numbers::pi / 30;
    configuration.maxMeshChordalError = 0.0001;
    auto sketch = gridSketch();
    sketch->visibility = Element::Visible;  // a hidden sketch puts its regions off
    for (auto _ : state) sketch->generateVertexBuffers(false);
    state.counters["regions"] = double(sketch->contours.size());
}
BENCHMARK(SketchRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
