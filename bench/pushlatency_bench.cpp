// From the engine's push of a 100k-triangle body (sent from a worker through the Qt
// bridge) to the swap of the first frame of the 3D view that shows it, under Xvfb.
// Beside it, in turn in the same run, the same view redrawn with nothing changed
// (the frame's own floor, "reference_ms"); "delivered_ms" is the part until the store
// holds the body, "frame_period_ms" the goal's unit at 60 Hz.
#include "app/view3d/renderview.h"
#include "app/services/usersettings.h"
#include "bench/benchapplication.h"
#include "bench/displaycheck.h"
#include "bench/sidebyside.h"
#include "bridge/bridgerelay.h"
#include "bridge/qtbridge.h"
#include "tests/support/recordingenginecalls.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using namespace zp;

constexpr double kFramePeriodMs = 1000.0 / 60.0;

// A body of 100k triangles on 500 faces in a 316 x 316 grid, shifted by dx so each
// push changes it.
SharedVector<MeshElementTriangle> body(float dx) {
    auto triangles = std::make_shared<std::vector<MeshElementTriangle>>(100000);
    float3 const n{0, 0, 1};
    for (std::size_t i = 0; i < triangles->size(); ++i) {
        float const x = dx - 1.5f + float(i % 316) * 0.01f, y = -1.2f + float(i / 316) * 0.0075f;
        (*triangles)[i] = {{x, y, 0}, n, {x + 0.008f, y, 0}, n, {x, y + 0.006f, 0}, n, {0.6f, 0.6f, 0.6f, 1},
                           ZephanId(4, 1, uint32_t(i / 200 + 1))};
    }
    return triangles;
}

void BM_PushToShownFrameOf100kTriangles(benchmark::State& state) {
    if (!bench::hasDisplay(state)) return;
    benchApplication();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("the display is not an X server with OpenGL");
        return;
    }
    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    zp::test::RecordingEngineCalls engine;
    ViewParameters parameters{engine, settings, [] { return 0.0; }};
    view3d::VertexBufferStore store;
    store.setGridStepSource([] { return 0.01; });
    view3d::RenderView view(store, parameters, QStringLiteral(MORVEL_RESOURCE_DIR "/fontatlas.png"));
    view.resize(800, 600);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        state.SkipWithError("the window never showed");
        return;
    }
    BridgeRelay::shared().setMeshDelegate(&view, &store);
    QtBridge bridge;
    SharedVector<MeshElementTriangle> const bodies[] = {body(0), body(0.01f)};
    int swaps = 0;
    QObject::connect(&view, &QOpenGLWidget::frameSwapped, &view, [&] { ++swaps; });
    std::size_t next = 0;
    double toDelivery = 0;
    bench::SideBySide pair;
    auto untilSwapped = [&] {
        int const at = swaps;
        while (swaps == at) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    for (auto _ : state) {
        uint64_t const before = store.triangleMeshBuffer.generation;
        std::thread worker;
        pair.ours([&] {
            auto const start = std::chrono::steady_clock::now();
            worker = std::thread([&] {
                bridge.beginUpdatingBuffers();
                bridge.triangleVertices(bodies[next]);
                bridge.endUpdatingBuffers();
            });
            // Delivered when the store holds the new body; shown at the next swap after that.
            while (store.triangleMeshBuffer.generation == before || store.isUpdating())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            toDelivery += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            untilSwapped();
        });
        worker.join();
        pair.setIterationTime(state);
        // The floor in the same run: the same view asked for a frame with nothing changed.
        pair.reference([&] {
            view.update();
            untilSwapped();
        });
        next = 1 - next;
    }
    BridgeRelay::shared().setMeshDelegate(nullptr, nullptr);
    pair.report(state);
    double const iterations = double(std::max<int64_t>(1, state.iterations()));
    state.counters["frame_period_ms"] = kFramePeriodMs;
    state.counters["delivered_ms"] = toDelivery * 1e3 / iterations;
}
BENCHMARK(BM_PushToShownFrameOf100kTriangles)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
