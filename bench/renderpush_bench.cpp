// Cost of the permanent push (1,000 visible elements, 1M triangles, 200k polyline
// points) against a bridge that does nothing, and of a face pick over 1M triangles.
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidelement.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zp;

// 1,000 bodies of 1,000 triangles and 200 polyline points each, spread along x.
std::shared_ptr<Database> makeDocument() {
    auto document = std::make_shared<Database>();
    const float3 n{0, 0, 1};
    for (int e = 0; e < 1000; ++e) {
        auto body = std::make_shared<ParasolidBodyElement>(0);
        body->visibility = Element::Visible;
        auto& g = *body->drawable->geometry;
        g.meshElementTriangles->reserve(1000);
        for (int t = 0; t < 1000; ++t) {
            const float x = float(e) + float(t % 10) * 0.1f, y = float(t / 10) * 0.01f;
            g.append(MeshElementTriangle{{x, y, 0}, n, {x + 0.1f, y, 0}, n, {x, y + 0.01f, 0}, n, {1, 1, 1, 1},
                                         ZephanId(4, body->zephanId.elementId, uint32_t(t + 1))});
        }
        std::vector<float3> points(200);
        for (int p = 0; p < 200; ++p) points[p] = {float(e), float(p) * 0.01f, 0};
        g.append(DrawablePolyline({3, body->zephanId.elementId, 1}, {0, 0, 0, 1}, 1.5f, 0, points));
        document->elements.push_back(body);
    }
    return document;
}

void PermanentPush(benchmark::State& state) {
    Engine::shared().bridge = std::make_shared<Bridge>();
    auto document = makeDocument();
    for (auto _ : state) document->rebuildGPUVertexBuffer();
}
BENCHMARK(PermanentPush)->Unit(benchmark::kMillisecond);

void PickFaceOverAMillionTriangles(benchmark::State& state) {
    auto document = makeDocument();
    TouchEvent event;
    event.rayOrigin = {500.05, 0.5, 1};
    event.rayDirection = {0, 0, -1};
    event.pickTolerance = 0.01;
    for (auto _ : state) benchmark::DoNotOptimize(document->pickFace(event));
}
BENCHMARK(PickFaceOverAMillionTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
