// A transmit blob written and received again, of the bodies imported from STEP (a
// plate of 500 faces or the part MORVEL_BENCH_STEP names, and a face-heavy electronic
// part, with the attributes the import attaches), beside OCCT's binary shape format
// writing and reading the shape it reads from the same STEP file, both in memory. Ours also carries the attributes,
// the frame's checksum and the tags of the received bodies, which the reference has
// no counterpart for. Reports the time ratio and the size ratio of the two.
#include "bench/electronicpart.h"
#include "bench/phasetimes.h"
#include "bench/quickrun.h"
#include "bench/sidebyside.h"
#include "engine/engine.h"
#include "kernel/pk.h"
#include "kernel/psstep.h"

#include <BinTools.hxx>
#include <STEPControl_Reader.hxx>
#include <TopoDS_Shape.hxx>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zp;

void quiet(const char*) {}

// 494 holes in a 400 x 300 x 10 mm plate: 500 faces.
std::vector<double> holes() {
    std::vector<double> out;
    const int nx = bench::sized(26, 4), ny = bench::sized(19, 3);
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j) out.insert(out.end(), {0.4 * i / (nx + 1), 0.3 * j / (ny + 1), 0.003});
    return out;
}

std::string tempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// The STEP file named by MORVEL_BENCH_STEP (a real part), or else one written here of
// the plate.
std::string stepFile() {
    if (const char* named = std::getenv("MORVEL_BENCH_STEP"); named && *named) return named;
    const std::string step = tempPath("morvel-bench-transmit.step");
    const std::vector<double> h = holes();
    const double corner[3] = {0, 0, 0}, size[3] = {0.4, 0.3, 0.01};
    int plate = 0;
    PKX_BODY_create_plate(corner, size, int(h.size() / 3), h.data(), &plate);
    PsStepApi api;
    PSSTEP_OPTION::ResetOptions();
    api.GetMessageHandler(true)->RegisterInfoCallback(quiet);
    api.Write(1, &plate, SPAIFile(step.c_str()));
    PK_ENTITY_delete(1, &plate);
    return step;
}

// The blob the engine stores for each body: written to memory blocks and received
// again, beside OCCT's binary format written to memory and read back. A file of the
// bench's own is removed once read.
void roundTripOfStepFile(benchmark::State& state, const std::string& step, bool ownFile) {
    Engine::shared();
    int n = 0;
    int* parts = nullptr;
    {
        PsStepApi api;
        PSSTEP_OPTION::ResetOptions();
        PSSTEP_OPTION::PSSTEP_SetStepToPsAttribTransfOpt(true);
        api.GetMessageHandler(true)->RegisterInfoCallback(quiet);
        api.Read(SPAIFile(step.c_str()), &n, &parts);
    }
    const std::vector<int> bodies(parts, parts + n);
    PK_MEMORY_free(parts);
    STEPControl_Reader reader;
    // A file that cannot be read gives no shape (transferring from it would crash).
    const bool read = reader.ReadFile(step.c_str()) == IFSelect_RetDone;
    if (read) reader.TransferRoots();
    const TopoDS_Shape shape = read ? reader.OneShape() : TopoDS_Shape();
    if (ownFile) std::filesystem::remove(step);
    if (bodies.empty() || shape.IsNull()) return state.SkipWithError("the STEP file gave no body");

    bench::SideBySide pair;
    bench::PhaseTimes ourPhases, referencePhases;
    size_t ourBytes = 0, referenceBytes = 0;
    for (auto _ : state) {
        pair.ours([&] {
            pkx::TransmitOptions out;
            pkx::MemoryBlock* blocks = nullptr;
            int written = 0;
            ourPhases.time("write", [&] { written = PK_PART_transmit_b(int(bodies.size()), bodies.data(), &out, &blocks); });
            if (written != 0) return state.SkipWithError("the transmit failed");
            ourBytes = 0;
            for (const pkx::MemoryBlock* b = blocks; b; b = b->next) ourBytes += size_t(b->n_bytes);
            // The received bodies go within the read, as the reference's shape goes within its own.
            ourPhases.time("read", [&] {
                pkx::ReceiveOptions in;
                int received = 0;
                int* back = nullptr;
                if (PK_PART_receive_b(blocks, &in, &received, &back) != 0 || received != int(bodies.size()))
                    state.SkipWithError("the receive failed");
                PK_ENTITY_delete(received, back);
                PK_MEMORY_free(back);
            });
            PK_MEMORY_block_f(&blocks);
        });
        pair.reference([&] {
            std::stringstream bytes;
            referencePhases.time("write", [&] {
                BinTools::Write(shape, bytes, Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
            });
            referenceBytes = bytes.str().size();
            referencePhases.time("read", [&] {
                TopoDS_Shape read;
                BinTools::Read(read, bytes);
                benchmark::DoNotOptimize(read);
            });
        });
        pair.setIterationTime(state);
    }
    pair.report(state);
    ourPhases.report(state, "ours");
    referencePhases.report(state, "reference");
    state.counters["ours_KB"] = double(ourBytes) / 1024;
    if (referenceBytes > 0) {
        state.counters["reference_KB"] = double(referenceBytes) / 1024;
        state.counters["size_ratio"] = double(ourBytes) / double(referenceBytes);
    }
    PK_ENTITY_delete(int(bodies.size()), bodies.data());
}

void BM_TransmitRoundTripOfImportedStepBody(benchmark::State& state) {
    Engine::shared();  // the plate is made and written by the layer
    const char* named = std::getenv("MORVEL_BENCH_STEP");
    roundTripOfStepFile(state, stepFile(), !named || !*named);
}
BENCHMARK(BM_TransmitRoundTripOfImportedStepBody)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_TransmitRoundTripOfElectronicPartStep(benchmark::State& state) {
    const std::string step = tempPath("morvel-bench-transmit-part.step");
    if (!bench::writeElectronicPartStep(step)) return state.SkipWithError("the part's STEP file was not written");
    roundTripOfStepFile(state, step, true);
}
BENCHMARK(BM_TransmitRoundTripOfElectronicPartStep)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
