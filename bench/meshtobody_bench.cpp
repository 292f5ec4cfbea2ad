// The mesh to body tool on a 50k-triangle sphere, from the mode switch to the bodies
// drawn in the document, beside the conversion and the mesher called directly on the
// same mesh in the same run. With the argument 1 the document belongs to an open
// project, so the tool also writes the body's row.
#include "bench/quickrun.h"
#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/database.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidmeshimporter.h"
#include "engine/tools/selection.h"
#include "kernel/pk.h"
#include "tests/support/tempfolder.h"
#include "bench/sidebyside.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

using namespace zp;

// A sphere of radius r metres as rings x segments x 2 triangles, less the poles' halves.
std::vector<BaseTriangle<float3>> sphere(float r, int rings, int segments) {
    auto at = [&](int ring, int segment) {
        const double theta = std::numbers::pi * ring / rings, phi = 2 * std::numbers::pi * segment / segments;
        return float3{float(r * std::sin(theta) * std::cos(phi)), float(r * std::sin(theta) * std::sin(phi)),
                      float(r * std::cos(theta))};
    };
    std::vector<BaseTriangle<float3>> triangles;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const float3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (i != 0) triangles.push_back({{a, b, d}});
            if (i != rings - 1) triangles.push_back({{b, c, d}});
        }
    return triangles;
}

// A fresh document, in an open project when asked.
struct Document {
    explicit Document(bool project) {
        Engine& engine = Engine::shared();
        engine.kernel = std::make_shared<KernelServices>();
        engine.setInputModeAndSubMode(input_mode::Default, input_submode::Default);
        drainMainQueue();
        engine.clearDatabase();
        if (project) {
            folder.emplace();
            engine.projectManager.setProjectsFolder(folder->path.string());
            engine.openProjectStep1LoadFromDB(engine.createNewProject("Benchmark"));
            engine.openProjectStep2UpdateUI();
        }
        drainMainQueue();
    }
    ~Document() {
        Engine& engine = Engine::shared();
        engine.setInputModeAndSubMode(input_mode::Default, input_submode::Default);
        drainMainQueue();
        if (folder) engine.closeProject();
        engine.clearDatabase();
        drainMainQueue();
    }
    std::optional<test::TempFolder> folder;
};

void BM_MeshToBodyTool(benchmark::State& state) {
    const bool project = state.range(0) == 1;
    const auto triangles = sphere(0.05f, 159, 158);
    bench::SideBySide timing;
    Engine& engine = Engine::shared();
    for (auto _ : state) {
        {
            Document document(project);
            auto mesh = MeshElement::makeMeshElementFromTriangle(triangles);
            mesh->generateVertexBuffers(false);
            engine.database->perform([&](std::shared_ptr<Database> const& db) { db->append(mesh); });
            engine.selection->select(mesh->zephanId, false);
            timing.ours([&] {
                engine.setInputModeAndSubMode(input_mode::ConvertMeshToBody, input_submode::Default);
                drainMainQueue();
            });
            if (engine.database->perform([](std::shared_ptr<Database> const& db) {
                    return db->getAllParasolidVisibleElements()->size();
                }) != 1)
                state.SkipWithError("the mesh gave no body");
        }
        {
            Document document(false);
            auto mesh = MeshElement::makeMeshElementFromTriangle(triangles);
            timing.reference([&] {
                KernelHold hold;
                for (auto const& body : ParasolidMeshImporter::convertMeshToBody(mesh)) body->generateVertexBuffers(false);
            });
        }
        timing.setIterationTime(state);
    }
    timing.report(state);
    state.counters["triangles"] = double(triangles.size());
}
BENCHMARK(BM_MeshToBodyTool)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

}  // namespace
