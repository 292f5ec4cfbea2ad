// Reports through the controller: a 10,000-element list (descriptions built on the
// sending thread, published once after the quiet period, which is left out of the
// figure), and a hover report marking one face of a 1M-vertex store, beside the
// store's own highlight of the same ids.
#include "app/view3d/vertexbufferstore.h"
#include "bench/benchapplication.h"
#include "bench/quickrun.h"
#include "bridge/bridgerelay.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/engineforwarder.h"
#include "engine/drawablegeometry.h"
#include "engine/element.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <array>
#include <memory>

namespace {

using namespace zp;

class ListedElement : public Element {
public:
    ListedElement(ZephanId id, std::string name) {
        zephanId = id;
        visibility = Visible;
        elementName = std::move(name);
    }
};

ZephanControl& controller() {
    benchApplication();
    static EngineForwarder engine;
    static ZephanControl control(engine);
    return control;
}

static void ElementListReport10k(benchmark::State& state) {
    ZephanControl& control = controller();
    std::vector<std::shared_ptr<Element>> elements;
    for (uint32_t i = 0; i < 10000; ++i)
        elements.push_back(std::make_shared<ListedElement>(ZephanId(6, i, 0), "Body " + std::to_string(i)));
    bool published = false;
    QObject::connect(&control, &ZephanControl::elementsDescriptionsChanged, [&] { published = true; });
    for (auto _ : state) {
        published = false;
        QElapsedTimer clock;
        clock.start();
        BridgeRelay::shared().elementDatabaseUpdateToObj(elements);
        while (!published) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double seconds = double(clock.nsecsElapsed()) * 1e-9 - ZephanControl::elementListQuietMilliseconds * 1e-3;
        state.SetIterationTime(seconds > 0 ? seconds : 0);
        if (control.elementsDescriptions().size() != 10000) state.SkipWithError("list not published whole");
    }
}
BENCHMARK(ElementListReport10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(10));

// 1M vertices: 1,000 bodies of 333 face triangles, sent in ten batches of 100
// bodies (each append reserves exactly, so a thousand small appends would cost
// far more than the hover being measured).
void fillStore(view3d::VertexBufferStore& store) {
    store.beginUpdatingBuffers();
    for (uint32_t batch = 0; batch < 10; ++batch) {
        std::vector<MeshElementTriangle> triangles;
        triangles.reserve(100 * 333);
        for (uint32_t body = batch * 100; body < (batch + 1) * 100; ++body)
            for (uint32_t t = 0; t < 333; ++t) {
                MeshElementTriangle tri{};
                tri.p0 = {float(t), 0, 0};
                tri.p1 = {float(t), 1, 0};
                tri.p2 = {float(t) + 1, 0, 0};
                tri.color = {0.5f, 0.5f, 0.5f, 1};
                tri.zephanId = ZephanId(4, body, t % 6);
                triangles.push_back(tri);
            }
        store.triangleVertices(triangles);
    }
    store.endUpdatingBuffers();
}

static void HoverReportThroughController(benchmark::State& state) {
    ZephanControl& control = controller();
    fillStore(control.store());
    const std::array<ZephanId, 1> faces[2] = {{ZephanId(4, 10, 3)}, {ZephanId(4, 900, 1)}};
    int which = 0;
    for (auto _ : state) {
        BridgeRelay::shared().highlightElements(faces[which]);
        which ^= 1;
    }
    state.counters["vertices"] = double(control.store().triangleMeshBuffer.mesh.size());
}
BENCHMARK(HoverReportThroughController)->Unit(benchmark::kMicrosecond);

static void HoverInTheStoreReference(benchmark::State& state) {
    view3d::VertexBufferStore store;
    fillStore(store);
    const std::vector<view3d::MeshZephanId> faces[2] = {{ZephanId(4, 10, 3)}, {ZephanId(4, 900, 1)}};
    int which = 0;
    for (auto _ : state) {
        store.highlight(faces[which]);
        which ^= 1;
    }
}
BENCHMARK(HoverInTheStoreReference)->Unit(benchmark::kMicrosecond);

}  // namespace
