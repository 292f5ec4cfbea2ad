// Construction-plane costs: one drag step of the rotate-plane tool's ring (the turn
// composed, the plane carried by it, the ring rebuilt, the preview pushed), as it
// runs on every pointer move while the ring is held. Goal: under 1 ms.
#include "engine/atomicdatabase.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/tools/rotateplaneinputmanager.h"
#include "engine/tools/selection.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace zp;

TouchEvent downAt(double x, double y) {
    TouchEvent event;
    event.rayOrigin = {x, y, 10};
    event.rayDirection = {0, 0, -1};
    event.pickTolerance = 1e-4f;
    event.cameraMatrix = Engine::shared().projectionViewModelMatrix;
    return event;
}

void BM_RotatePlaneDragStep(benchmark::State& state) {
    Engine& engine = Engine::shared();
    engine.resourcePath = MORVEL_RESOURCE_DIR;
    engine.kernel = std::make_shared<KernelServices>();
    engine.clearDatabase();
    engine.visibleWorkplane = Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    engine.selection->clear();
    engine.selection->select(ZephanId(ZephanId::Type::OriginPlane, ZephanId::kReferenceElementId, 1), true);
    engine.selection->select(ZephanId(ZephanId::Type::Axis, ZephanId::kReferenceElementId, 3), true);
    engine.setInputModeAndSubMode(input_mode::RotatePlane, input_submode::Default);
    auto tool = std::dynamic_pointer_cast<RotatePlaneInputManager>(engine.inputManager);
    if (!tool || !tool->gizmo) {
        state.SkipWithError("no rotate-plane gizmo");
        return;
    }
    // The ring lies across the z axis: grab it where it is drawn, then swing the pointer
    // between two places a few degrees apart on either side of the grab.
    float3 onRing{};
    {
        auto drawn = tool->gizmo->drawableGeometry();
        if (drawn->geometry->overlappedMeshTriangles->empty()) {
            state.SkipWithError("the ring was not drawn");
            return;
        }
        onRing = drawn->geometry->overlappedMeshTriangles->front().p0;
    }
    tool->dragBegan(downAt(onRing.x, onRing.y));
    if (tool->gizmo->activeHandle() != 3) {
        state.SkipWithError("the ring was not grabbed");
        return;
    }
    const double radius = std::hypot(double(onRing.x), double(onRing.y));
    const double start = std::atan2(double(onRing.y), double(onRing.x));
    bool forth = true;
    for (auto _ : state) {
        const double a = start + (forth ? 0.1 : -0.1);
        forth = !forth;
        tool->dragMoved(downAt(radius * std::cos(a), radius * std::sin(a)));
    }
    // Every step lands about 6 degrees off the grab, so the ring must stand turned.
    const auto turned = tool->gizmo->value();
    if (!turned || std::abs(turned->value) < 1e-3) state.SkipWithError("the ring did not turn");
    tool->dragEnded(downAt(onRing.x, onRing.y));
    engine.keyPress(InputKey::Escape, input_submode::Default);
    engine.clearDatabase();
}
BENCHMARK(BM_RotatePlaneDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
