// What every user edit pays: one autocommitted statement per element change. The
// store's appends beside the same inserts made on SQLite directly.
#include "bench/quickrun.h"
#include "engine/sqlitedatabase.h"

#include "tests/support/storedelement.h"
#include "tests/support/tempfolder.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>

namespace {

// Both benchmarks below use this count, so their items per second can be compared.
const int kAppends = bench::sized(1000, 50);

// The folder is made on disk here, with its parent, before the project is handed to the store. It
// lies inside temp, so the caller keeps temp alive as long as the project is in use.
std::shared_ptr<zp::Project> makeProject(zp::test::TempFolder const& temp) {
    auto project = std::make_shared<zp::Project>();
    project->path = (temp.path / "documents" / "0123456789abcdef").string();
    std::filesystem::create_directories(project->path);
    return project;
}

void BM_StoreAppendOneAutocommitEach(benchmark::State& state) {
    zp::test::TempFolder temp;
    zp::SqliteDatabase store(zp::test::storedElementCodec());
    store.openProject(makeProject(temp));
    // The elements are built ahead of the loop, so that only the appends are timed. Each iteration
    // appends these same objects with the same ids again.
    std::vector<std::shared_ptr<zp::test::StoredElement>> elements;
    for (uint32_t i = 0; i < uint32_t(kAppends); ++i)
        elements.push_back(std::make_shared<zp::test::StoredElement>(
            zp::ZephanId(zp::ZephanId::Type::Sketch, i + 1, 0), "Sketch " + std::to_string(i + 1),
            zp::Element::Visible, std::string(200, 'p')));
    for (auto _ : state)
        for (auto const& element : elements) store.append(element);
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_StoreAppendOneAutocommitEach)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

// The floor: the same statement prepared, bound, stepped and finalized on SQLite alone.
void BM_SqliteInsertOneAutocommitEach(benchmark::State& state) {
    zp::test::TempFolder temp;
    sqlite3* db = nullptr;
    sqlite3_open((temp.path / "database").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE geometry (id TEXT PRIMARY KEY, data TEXT);", nullptr, nullptr, nullptr);
    const std::string data(300, 'p');
    for (auto _ : state) {
        for (int i = 0; i < kAppends; ++i) {
            // Keys run from "7:1:0" and repeat in every iteration. The first iteration therefore
            // inserts rows, and later ones meet the primary key and take the statement's DO UPDATE
            // branch.
            const std::string key = "7:" + std::to_string(i + 1) + ":0";
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db,
                               "INSERT INTO geometry (id, data) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET "
                               "data = excluded.data;",
                               -1, &statement, nullptr);
            // SQLITE_STATIC makes SQLite keep the pointer without copying, so key and data must
            // stay unchanged until the statement is finalized; key lives to the end of this pass.
            sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(statement, 2, data.c_str(), -1, SQLITE_STATIC);
            // No transaction is open, so each step commits on its own, which is the cost being
            // measured.
            sqlite3_step(statement);
            sqlite3_finalize(statement);
        }
    }
    // Every statement is finalized by now, which sqlite3_close needs in order to close the
    // connection. It runs before temp goes out of scope.
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_SqliteInsertOneAutocommitEach)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

}  // namespace
