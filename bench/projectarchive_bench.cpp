// Export and import of a large project: both stream in 1 MiB blocks, so the peak
// resident size stays flat whatever the project's size. MORVEL_BENCH_PROJECT_MB sets
// the size of the project's database (50 MB unless set).
#include "bench/quickrun.h"
#include "engine/projectmanager.h"

#include "tests/support/tempfolder.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Unset, non-numeric, zero and negative values all give 50, while "200" gives 200.
std::size_t projectMegabytes() {
    const char* text = std::getenv("MORVEL_BENCH_PROJECT_MB");
    long value = text ? std::atol(text) : 0;
    return value > 0 ? std::size_t(value) : 50;
}

// This is the highest value since the process started and it never falls. If an earlier step
// reached 120 MB and the measured one needs 100, the growth reads 0.
double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// A projects folder holding one project whose database is written block by block.
struct LargeProject {
    // Writes random bytes over the project's database so that compression cannot shrink it; the
    // fixed seed gives the same bytes on each run. One block is reused throughout, so the set-up
    // itself adds little to the peak.
    LargeProject() {
        manager.setProjectsFolder(temp.path.string());
        project = manager.createNewProject("Large");
        id = fs::path(project->path).filename().string();
        std::ofstream database(fs::path(project->path) / "database", std::ios::binary);
        std::vector<char> block(1048576);
        std::mt19937 random(7);
        for (std::size_t mb = 0; mb < projectMegabytes(); ++mb) {
            for (auto& b : block) b = char(random());
            database.write(block.data(), std::streamsize(block.size()));
        }
        std::ofstream(fs::path(project->path) / "thumbnail.png", std::ios::binary) << std::string(64 * 1024, 't');
    }

    // Declared before the manager, so the folder is destroyed after the manager and the project
    // that use it.
    zp::test::TempFolder temp;
    zp::ProjectManager manager;
    std::shared_ptr<zp::Project> project;
    std::string id;
};

// Throughput counts the database's size once per iteration, without the thumbnail or the archive's
// own size: 3 iterations of 50 MB are 157,286,400 bytes. The caller takes peakBefore after its
// set-up, so the set-up does not count as growth.
void reportSizes(benchmark::State& state, double peakBefore) {
    const auto bytes = double(projectMegabytes()) * 1048576.0;
    state.SetBytesProcessed(int64_t(double(state.iterations()) * bytes));
    state.counters["project_MB"] = double(projectMegabytes());
    state.counters["peak_RSS_MB"] = peakResidentMegabytes();
    state.counters["peak_RSS_growth_MB"] = peakResidentMegabytes() - peakBefore;
}

void BM_ExportLargeProject(benchmark::State& state) {
    LargeProject large;
    const auto archive = (large.temp.path / "Large.mvl").string();
    const double peakBefore = peakResidentMegabytes();
    // A result that tests true means failure here. Each pass exports to the same path.
    for (auto _ : state)
        if (large.manager.exportProject(large.id, archive)) state.SkipWithError("export failed");
    reportSizes(state, peakBefore);
}
BENCHMARK(BM_ExportLargeProject)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

void BM_ImportLargeProject(benchmark::State& state) {
    LargeProject large;
    const auto archive = (large.temp.path / "Large.mvl").string();
    if (large.manager.exportProject(large.id, archive)) state.SkipWithError("export failed");
    // Taken after the export that prepares the archive, so growth shows only what importing needs
    // beyond that.
    const double peakBefore = peakResidentMegabytes();
    for (auto _ : state) {
        auto imported = large.manager.importProject(archive);
        if (!imported) state.SkipWithError("import failed");
        // Each imported copy is removed off the clock, so copies do not pile up on the disk and
        // the deletion does not count as import time.
        state.PauseTiming();
        if (imported) fs::remove_all(imported->path);
        state.ResumeTiming();
    }
    reportSizes(state, peakBefore);
}
BENCHMARK(BM_ImportLargeProject)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

}  // namespace
