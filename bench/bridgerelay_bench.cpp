// A permanent update of 1M triangles (1,000 vectors of 1,000) sent from a worker
// through the Qt bridge and delivered on the main thread, beside a plain copy of
// the same records made in the same run. Counters give the relay's peak extra
// memory as a multiple of the records' size.
#include "bridge/bridgerelay.h"
#include "bridge/qtbridge.h"
#include "bench/benchapplication.h"
#include "engine/drawablegeometry.h"

#include <QCoreApplication>
#include <QObject>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using namespace zp;

constexpr int kVectors = 1000, kPerVector = 1000;


std::vector<SharedVector<MeshElementTriangle>> makeVectors() {
    std::vector<SharedVector<MeshElementTriangle>> vectors;
    for (int v = 0; v < kVectors; ++v) {
        auto vector = std::make_shared<std::vector<MeshElementTriangle>>(kPerVector);
        for (int t = 0; t < kPerVector; ++t) (*vector)[t].zephanId = ZephanId(4, uint32_t(v), uint32_t(t));
        vectors.push_back(vector);
    }
    return vectors;
}

// Touches what it receives, as the store's own copy would, without keeping it.
class CountingStore : public QObject, public MeshDelegate {
public:
    std::size_t triangles = 0;
    bool ended = false;
    void beginUpdatingBuffers() override { triangles = 0; }
    void triangleVertices(std::span<const MeshElementTriangle> t) override {
        triangles += t.size();
        benchmark::DoNotOptimize(t.back().zephanId.topologyId);
    }
    void transparentTriangleVertices(std::span<const TransparentMeshElementTriangle>) override {}
    void overlappedTriangleVertices(std::span<const OverlappedMeshTriangle>) override {}
    void polyline(float, float4, uint8_t, ZephanId, std::span<const float3>) override {}
    void setWorkplane(Workplane const&, float4) override {}
    void text(std::span<const MeshTextVertex>) override {}
    void symbol(MeshSymbolVertex const&) override {}
    void tooltip(float3, QString const&) override {}
    void contourVertices(std::span<const MeshContourTriangle>) override {}
    void endUpdatingBuffers() override { ended = true; }
    void beginUpdatingTemporaryBuffers() override {}
    void temporaryTriangleVertices(std::span<const MeshElementTriangle>) override {}
    void temporaryTransparentTriangleVertices(std::span<const TransparentMeshElementTriangle>) override {}
    void overlappedTemporaryTriangleVertices(std::span<const OverlappedMeshTriangle>) override {}
    void temporaryPolyline(float, float4, uint8_t, ZephanId, std::span<const float3>) override {}
    void temporaryText(std::span<const MeshTextVertex>) override {}
    void temporarySymbol(MeshSymbolVertex const&) override {}
    void temporaryTooltip(float3, QString const&) override {}
    void temporaryContourVertices(std::span<const MeshContourTriangle>) override {}
    void endUpdatingTemporaryBuffers() override {}
};

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

constexpr double kRecordMiB = double(kVectors) * kPerVector * sizeof(MeshElementTriangle) / (1024.0 * 1024.0);

// The reference: the same records copied once into fresh storage.
void PlainCopyOfAMillionTriangles(benchmark::State& state) {
    auto vectors = makeVectors();
    for (auto _ : state) {
        std::vector<std::vector<MeshElementTriangle>> copies;
        copies.reserve(vectors.size());
        for (auto const& v : vectors) copies.emplace_back(*v);
        benchmark::DoNotOptimize(copies.back().back().zephanId.elementId);
    }
    state.counters["recordMiB"] = kRecordMiB;
}
BENCHMARK(PlainCopyOfAMillionTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Send on a worker, wait on the main thread until the end message is delivered.
void WorkerUpdateToDelivery(benchmark::State& state) {
    benchApplication();
    auto vectors = makeVectors();
    CountingStore store;
    BridgeRelay::shared().setMeshDelegate(&store);
    QtBridge bridge;
    const long before = peakResidentKiB();
    for (auto _ : state) {
        store.ended = false;
        std::thread worker([&] {
            bridge.beginUpdatingBuffers();
            for (auto const& v : vectors) bridge.triangleVertices(v);
            bridge.endUpdatingBuffers();
        });
        while (!store.ended) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        worker.join();
        if (store.triangles != std::size_t(kVectors) * kPerVector) state.SkipWithError("triangles lost");
    }
    BridgeRelay::shared().setMeshDelegate(nullptr, nullptr);
    state.counters["recordMiB"] = kRecordMiB;
    state.counters["peakExtraMiB"] = double(peakResidentKiB() - before) / 1024.0;
}
BENCHMARK(WorkerUpdateToDelivery)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
