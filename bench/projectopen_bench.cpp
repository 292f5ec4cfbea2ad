// Opening a project of 1,000 elements (800 sketches of 50 curves, 200 meshes of
// 500 triangles): both open steps as the engine runs them, beside the floor of
// reading and parsing the same rows on SQLite and the JSON library alone; with all
// sketches shown, also the time until the last region fill has been pushed.
#include "bench/quickrun.h"
#include "bench/sidebyside.h"
#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/elementdocument.h"
#include "engine/engine.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/jsondocument.h"
#include "engine/parasolid/meshelement.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sqlitedatabase.h"
#include "tests/support/tempfolder.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const int kSketches = bench::sized(800, 40), kCurvesPerSketch = 50, kMeshes = bench::sized(200, 10),
          kTrianglesPerMesh = 500;

std::shared_ptr<zp::Element> makeSketch(bool shown) {
    auto sketch = zp::makeSketchElement(
        std::make_shared<zp::Workplane>(zp::double3{0, 0, 0}, zp::double3{1, 0, 0}, zp::double3{0, 1, 0}));
    for (uint32_t i = 1; i <= kCurvesPerSketch; ++i) {
        const double x = i;
        std::shared_ptr<zp::Geometry2D> curve;
        switch (i % 3) {
            case 0: curve = std::make_shared<zp::Segment2D>(zp::double2{x, 0}, zp::double2{x + 1, 1}); break;
            case 1: curve = std::make_shared<zp::Circle2D>(zp::double2{x, 2}, 0.5); break;
            default: curve = std::make_shared<zp::Arc2D>(zp::double2{x, 4}, 1.0, zp::double2{x + 1, 4}, zp::double2{x, 5});
        }
        curve->zephanId = {zp::ZephanId::Type::SketchGeometry, sketch->zephanId.elementId, i};
        sketch->addGeometry(curve);
    }
    if (shown) sketch->visibility = zp::Element::Visible;
    return sketch;
}

std::shared_ptr<zp::Element> makeMesh() {
    std::vector<zp::BaseTriangle<zp::float3>> triangles;
    for (int i = 0; i < kTrianglesPerMesh; ++i) {
        const float z = float(i) * 0.01f;
        triangles.push_back({{zp::float3{0, 0, z}, zp::float3{1, 0, z}, zp::float3{0, 1, z + 0.5f}}});
    }
    return zp::MeshElement::makeMeshElementFromTriangle(triangles);
}

// A project folder holding the 1,000 rows, written in one transaction.
// Sketches are hidden, as after the extrusions made of them, or all shown.
struct BenchmarkProject {
    explicit BenchmarkProject(bool shownSketches) {
        auto& engine = zp::Engine::shared();
        engine.projectManager.setProjectsFolder(temp.path.string());
        engine.startEngine();
        path = engine.createNewProject("Benchmark");
        auto project = std::make_shared<zp::Project>();
        project->path = path;
        zp::SqliteDatabase schema;
        schema.openProject(project);  // stamps the file and makes both tables
        schema.closeProject(false);

        sqlite3* db = nullptr;
        sqlite3_open((std::filesystem::path(path) / "database").c_str(), &db);
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        for (int i = 0; i < kSketches + kMeshes; ++i) {
            auto element = i < kSketches ? makeSketch(shownSketches) : makeMesh();
            zp::SqliteDatabase::append(db, element->zephanId.toStorageKey(),
                                       zp::documentText(nlohmann::json(element)));
        }
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    zp::test::TempFolder temp;
    std::string path;
};

BenchmarkProject& benchmarkProject(bool shownSketches = false) {
    if (shownSketches) {
        static BenchmarkProject shown(true);
        return shown;
    }
    static BenchmarkProject hidden(false);
    return hidden;
}

// Selects and parses every row, making no element: the floor of an open.
std::size_t selectAndParse(std::string const& path) {
    sqlite3* db = nullptr;
    sqlite3_open((std::filesystem::path(path) / "database").c_str(), &db);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM geometry;", -1, &select, nullptr);
    std::size_t documents = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        auto text = reinterpret_cast<char const*>(sqlite3_column_text(select, 0));
        documents += nlohmann::json::parse(text).size();
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return documents;
}

// Both open steps beside the floor, in turn; "ratio" is the open over the floor.
// untilFilled also runs the main-queue turns that fill the shown sketches' regions.
void openProject(benchmark::State& state, bool shownSketches, bool untilFilled = false) {
    auto& engine = zp::Engine::shared();
    const std::string path = benchmarkProject(shownSketches).path;
    std::size_t loaded = 0;
    bench::SideBySide pair;
    for (auto _ : state) {
        pair.ours([&] {
            if (!engine.openProjectStep1LoadFromDB(path)) state.SkipWithError("the project did not open");
            engine.openProjectStep2UpdateUI();
            if (untilFilled) zp::drainMainQueue();
        });
        zp::drainMainQueue();
        pair.setIterationTime(state);
        loaded = engine.database->database->elements.size();
        engine.closeProject();
        pair.reference([&] { benchmark::DoNotOptimize(selectAndParse(path)); });
    }
    pair.report(state);
    state.counters["elements"] = double(loaded);
}
void BM_OpenProjectOf1000Elements(benchmark::State& state) { openProject(state, false); }
BENCHMARK(BM_OpenProjectOf1000Elements)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(5));
// The same project with every sketch shown: each one's regions are found and filled at open.
void BM_OpenProjectOf1000ElementsSketchesShown(benchmark::State& state) { openProject(state, true); }
BENCHMARK(BM_OpenProjectOf1000ElementsSketchesShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(3));
// The same open followed by the later turns, until every shown sketch has its fills.
void BM_OpenProjectOf1000ElementsSketchesShownUntilFilled(benchmark::State& state) { openProject(state, true, true); }
BENCHMARK(BM_OpenProjectOf1000ElementsSketchesShownUntilFilled)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(bench::iterations(3));

// The floor: the same rows selected and parsed, no element made.
void BM_SelectAndParseTheSameRows(benchmark::State& state) {
    const std::string path = benchmarkProject().path;
    for (auto _ : state) benchmark::DoNotOptimize(selectAndParse(path));
}
BENCHMARK(BM_SelectAndParseTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(5));

}  // namespace
