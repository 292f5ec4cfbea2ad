// What one persisted edit costs the user, as median and 99th percentile beside a plain
// SQLite insert of the same row made in the same run (goal: median at most 1.2 times,
// 99th percentile at most twice the plain insert), and one command writing 100 rows in
// one transaction beside the same rows as 100 autocommits.
#include "bench/quickrun.h"
#include "engine/sqlitedatabase.h"

#include "tests/support/storedelement.h"
#include "tests/support/tempfolder.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::shared_ptr<zp::Project> makeProject(zp::test::TempFolder const& temp) {
    auto project = std::make_shared<zp::Project>();
    project->path = (temp.path / "documents" / "0123456789abcdef").string();
    std::filesystem::create_directories(project->path);
    return project;
}

std::shared_ptr<zp::test::StoredElement> element(uint32_t elementId) {
    return std::make_shared<zp::test::StoredElement>(zp::ZephanId(zp::ZephanId::Type::Sketch, elementId, 0),
                                                     "Sketch " + std::to_string(elementId), zp::Element::Visible,
                                                     std::string(300, 'p'));
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// Edits of one element through the store and plain inserts of its row on a second
// file in the same folder, taken in turns so both see the same disk.
void BM_OneEditPersistedBesidePlainInsert(benchmark::State& state) {
    constexpr int kEdits = 200;
    zp::test::TempFolder temp;
    zp::SqliteDatabase store(zp::test::storedElementCodec());
    store.openProject(makeProject(temp));
    auto edited = element(1);
    store.append(edited);
    const auto codec = zp::test::storedElementCodec();

    sqlite3* plain = nullptr;
    sqlite3_open((temp.path / "plain").c_str(), &plain);
    sqlite3_exec(plain, "CREATE TABLE geometry (id TEXT PRIMARY KEY, data TEXT);", nullptr, nullptr, nullptr);

    std::vector<double> edits, inserts;
    for (auto _ : state) {
        for (int i = 0; i < kEdits; ++i) {
            // Both sides write the changed row; the plain side gets its text ready-made.
            edited->payload[0] = char('a' + i % 26);
            const std::string row = codec.write(edited).dump();
            auto t0 = Clock::now();
            store.update(edited);
            auto t1 = Clock::now();
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(plain,
                               "INSERT INTO geometry (id, data) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET "
                               "data = excluded.data;",
                               -1, &statement, nullptr);
            sqlite3_bind_text(statement, 1, "7:1:0", -1, SQLITE_STATIC);
            sqlite3_bind_text(statement, 2, row.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(statement);
            sqlite3_finalize(statement);
            auto t2 = Clock::now();
            edits.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            inserts.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        }
    }
    sqlite3_close(plain);
    const double editMedian = percentile(edits, 0.5), insertMedian = percentile(inserts, 0.5);
    const double editP99 = percentile(edits, 0.99), insertP99 = percentile(inserts, 0.99);
    state.counters["edit_median_us"] = editMedian;
    state.counters["edit_p99_us"] = editP99;
    state.counters["insert_median_us"] = insertMedian;
    state.counters["insert_p99_us"] = insertP99;
    state.counters["median_ratio"] = editMedian / insertMedian;
    state.counters["p99_ratio"] = editP99 / insertP99;
}
BENCHMARK(BM_OneEditPersistedBesidePlainInsert)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(1));

// One command writing 100 rows: one transaction, as every command is written.
void BM_CommandOf100RowsInOneTransaction(benchmark::State& state) {
    zp::test::TempFolder temp;
    zp::SqliteDatabase store(zp::test::storedElementCodec());
    store.openProject(makeProject(temp));
    std::vector<std::shared_ptr<zp::test::StoredElement>> rows;
    for (uint32_t i = 1; i <= 100; ++i) rows.push_back(element(i));
    for (auto _ : state) {
        zp::StoreBatch batch(store);
        for (auto const& e : rows) store.append(e);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CommandOf100RowsInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(20));

// The same 100 rows each committed alone.
void BM_CommandOf100RowsAsAutocommits(benchmark::State& state) {
    zp::test::TempFolder temp;
    zp::SqliteDatabase store(zp::test::storedElementCodec());
    store.openProject(makeProject(temp));
    std::vector<std::shared_ptr<zp::test::StoredElement>> rows;
    for (uint32_t i = 1; i <= 100; ++i) rows.push_back(element(i));
    for (auto _ : state)
        for (auto const& e : rows) store.append(e);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CommandOf100RowsAsAutocommits)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(20));

}  // namespace
