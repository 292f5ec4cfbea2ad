// The longest time the main thread is held while a long file operation runs: a
// 1M-triangle STL export through the controller, the mesh sheet's unit guess of a
// 100 MB STL file, the check of a 2 GB file named .stl, and the adoption of a damaged
// archive put back from the Trash. The window paints and the spinner turns between turns, so
// the goal is under 50 ms for the longest turn ("longest_turn_ms").
#include "app/projects/inputmeshmodal.h"
#include "bench/benchapplication.h"
#include "bench/quickrun.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/engineforwarder.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/meshelement.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace zp;

// Turns the event loop until done, answering the longest single turn in milliseconds.
template <class Done> double longestTurn(Done&& done) {
    double longest = 0;
    QElapsedTimer clock;
    while (!done()) {
        clock.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, clock.nsecsElapsed() / 1e6);
    }
    return longest;
}

// A flat grid of two triangles per cell: 2 * cells * cells triangles.
std::vector<BaseTriangle<float3>> gridTriangles(int cells) {
    std::vector<BaseTriangle<float3>> triangles;
    triangles.reserve(std::size_t(2 * cells * cells));
    const float step = 0.001f;
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const float3 a{i * step, j * step, 0}, b{(i + 1) * step, j * step, 0}, c{(i + 1) * step, (j + 1) * step, 0},
                d{i * step, (j + 1) * step, 0};
            triangles.push_back({{a, b, c}});
            triangles.push_back({{a, c, d}});
        }
    return triangles;
}

void BM_MainThreadDuringStlExport1M(benchmark::State& state) {
    benchApplication();
    EngineForwarder engine;
    Engine::shared().clearDatabase();
    auto mesh = MeshElement::makeMeshElementFromTriangle(gridTriangles(708));
    auto database = Engine::shared().database;
    database->perform([&](std::shared_ptr<Database> const& document) { document->elements.push_back(mesh); });
    ZephanControl control(engine);
    control.setCurrentProject(::Project{"/p/bench", "Bench", "bench", std::nullopt, {}});
    double longest = 0;
    for (auto _ : state) {
        ExportOptions::STL options;
        QElapsedTimer started;
        started.start();
        control.runExport("Exporting Stl file...", "stl",
                          [&control, options](QString const& path) { return control.exportStl(path, options); });
        longest = std::max({longest, started.nsecsElapsed() / 1e6,
                            longestTurn([&] { return !control.longOperationModal(); })});
        if (auto const& exported = control.exportableProject()) exported->removeFile();
        control.setExportableProject(std::nullopt);
    }
    database->perform([&](std::shared_ptr<Database> const& document) { document->elements.clear(); });
    state.counters["triangles"] = double(mesh->triangles->size());
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_MainThreadDuringStlExport1M)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(2));

void BM_MainThreadDuringStlUnitGuess100MB(benchmark::State& state) {
    benchApplication();
    QTemporaryDir folder;
    const QString path = folder.filePath("scan.stl");
    {
        // 2M records of 50 bytes: 100 MB, a model inside half a metre.
        const uint32_t count = 2000000;
        std::ofstream out(path.toStdString(), std::ios::binary);
        out << std::string(80, ' ');
        out.write(reinterpret_cast<const char*>(&count), 4);
        std::string record(50, '\0');
        for (uint32_t i = 0; i < count; ++i) {
            const float x = float(i % 1000) * 0.0005f;
            std::memcpy(record.data() + 12, &x, 4);
            out.write(record.data(), std::streamsize(record.size()));
        }
    }
    EngineForwarder engine;
    ZephanControl control(engine);
    double longest = 0;
    for (auto _ : state) {
        InputMeshModal modal(control, path);
        QElapsedTimer shown;
        shown.start();
        modal.show();  // reads the first slice
        longest = std::max({longest, shown.nsecsElapsed() / 1e6, longestTurn([&] { return !modal.guessing(); })});
        benchmark::DoNotOptimize(modal.currentUnit());
    }
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_MainThreadDuringStlUnitGuess100MB)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(2));

// A file of 2 GB named .stl without a line end in it (sparse: it costs no disk) handed
// to the controller with the browser shown: the check that refuses it runs on the worker.
void BM_MainThreadDuringStlCheckOf2GBSparseFile(benchmark::State& state) {
    benchApplication();
    QTemporaryDir folder;
    const QString path = folder.filePath("zeros.stl");
    std::ofstream(path.toStdString()).close();
    std::filesystem::resize_file(path.toStdString(), uint64_t(2) << 30);
    EngineForwarder engine;
    ZephanControl control(engine);
    double longest = 0, refused = 0;
    for (auto _ : state) {
        bool done = false;
        QElapsedTimer started;
        started.start();
        control.importFile(path, [&] { done = true; });
        longest = std::max({longest, started.nsecsElapsed() / 1e6, longestTurn([&] { return done; })});
        refused = std::max(refused, started.nsecsElapsed() / 1e6);
        control.setFilesErrorMessage(std::nullopt);
    }
    state.counters["longest_turn_ms"] = longest;
    state.counters["refused_after_ms"] = refused;
}
BENCHMARK(BM_MainThreadDuringStlCheckOf2GBSparseFile)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(2));

// An archive put back from the Trash that passes the first look but is damaged within
// (a 256 MB thumbnail, a database that only starts as one): the browser's adoption
// unpacks it on the worker, refuses it and sets it aside.
void BM_MainThreadDuringRestoredArchiveAdoption(benchmark::State& state) {
    benchApplication();
    QTemporaryDir root;
    EngineForwarder engine;
    engine.setDocumentsFolder(root.path().toStdString());
    const std::filesystem::path project = engine.createNewProject("Damaged");
    std::ofstream(project / "thumbnail.png").close();
    std::filesystem::resize_file(project / "thumbnail.png", 256u << 20);
    {
        std::ofstream database(project / "database", std::ios::binary);
        database.write("SQLite format 3", 16);
        for (uint32_t i = 0; i < 16384; ++i) {
            const uint32_t noise = i * 2654435761u;
            database.write(reinterpret_cast<const char*>(&noise), 4);
        }
    }
    const std::filesystem::path archive = std::filesystem::path(root.path().toStdString()) / "documents" / "Damaged.mvl";
    engine.exportProject(project.string(), archive.string());
    engine.discardNewProject(project.string());
    ZephanControl control(engine);
    double longest = 0;
    for (auto _ : state) {
        std::error_code error;
        std::filesystem::rename(archive.string() + ".refused", archive, error);
        QElapsedTimer started;
        started.start();
        control.adoptRestoredProjects({});
        longest = std::max({longest, started.nsecsElapsed() / 1e6, longestTurn([&] { return !control.isBusyWithFiles(); })});
        control.setFilesErrorMessage(std::nullopt);
    }
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_MainThreadDuringRestoredArchiveAdoption)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(2));

}  // namespace
