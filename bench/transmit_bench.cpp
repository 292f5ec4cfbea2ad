// A transmit file written and received again, of a body imported from STEP (a plate
// of 500 faces with the names and colours the import attaches), beside OCCT's binary
// shape format writing and reading the shape it reads from the same STEP file. Both
// sides write to a file and read it back; ours also carries the attributes, the
// frame's checksum and the tags of the received body, which the reference has no
// counterpart for. Reports the time ratio and the size ratio of the two files.
#include "bench/sidebyside.h"
#include "engine/engine.h"
#include "kernel/pk.h"
#include "kernel/psstep.h"

#include <BinTools.hxx>
#include <STEPControl_Reader.hxx>
#include <TopoDS_Shape.hxx>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zp;

void quiet(const char*) {}

// 494 holes in a 400 x 300 x 10 mm plate: 500 faces.
std::vector<double> holes() {
    std::vector<double> out;
    for (int i = 1; i <= 26; ++i)
        for (int j = 1; j <= 19; ++j) out.insert(out.end(), {0.4 * i / 27, 0.3 * j / 20, 0.003});
    return out;
}

std::string tempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void BM_TransmitRoundTripOfImportedStepBody(benchmark::State& state) {
    Engine::shared();
    const std::string step = tempPath("morvel-bench-transmit.step");
    {
        const std::vector<double> h = holes();
        const double corner[3] = {0, 0, 0}, size[3] = {0.4, 0.3, 0.01};
        int plate = 0;
        PKX_BODY_create_plate(corner, size, int(h.size() / 3), h.data(), &plate);
        PsStepApi api;
        PSSTEP_OPTION::ResetOptions();
        api.GetMessageHandler(true)->RegisterInfoCallback(quiet);
        api.Write(1, &plate, SPAIFile(step.c_str()));
        PK_ENTITY_delete(1, &plate);
    }
    int n = 0;
    int* parts = nullptr;
    {
        PsStepApi api;
        PSSTEP_OPTION::ResetOptions();
        PSSTEP_OPTION::PSSTEP_SetStepToPsAttribTransfOpt(true);
        api.GetMessageHandler(true)->RegisterInfoCallback(quiet);
        api.Read(SPAIFile(step.c_str()), &n, &parts);
    }
    if (n != 1) {
        std::filesystem::remove(step);
        return state.SkipWithError("the STEP file gave no single body");
    }
    const int body = parts[0];
    PK_MEMORY_free(parts);
    STEPControl_Reader reader;
    reader.ReadFile(step.c_str());
    reader.TransferRoots();
    const TopoDS_Shape shape = reader.OneShape();
    std::filesystem::remove(step);

    const std::string ours = tempPath("morvel-bench-transmit.x_b"), reference = tempPath("morvel-bench-transmit.brep");
    bench::SideBySide pair;
    for (auto _ : state) {
        pair.ours([&] {
            pkx::TransmitOptions out;
            if (PK_PART_transmit(1, &body, ours.c_str(), &out) != 0) state.SkipWithError("the transmit failed");
            pkx::ReceiveOptions in;
            int received = 0;
            int* back = nullptr;
            if (PK_PART_receive(ours.c_str(), &in, &received, &back) != 0 || received != 1)
                state.SkipWithError("the receive failed");
            PK_ENTITY_delete(received, back);
            PK_MEMORY_free(back);
        });
        pair.reference([&] {
            BinTools::Write(shape, reference.c_str(), Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
            TopoDS_Shape read;
            BinTools::Read(read, reference.c_str());
            benchmark::DoNotOptimize(read);
        });
        pair.setIterationTime(state);
    }
    pair.report(state);
    const double ourBytes = double(std::filesystem::file_size(ours)), referenceBytes =
                                                                          double(std::filesystem::file_size(reference));
    state.counters["ours_KB"] = ourBytes / 1024;
    state.counters["reference_KB"] = referenceBytes / 1024;
    state.counters["size_ratio"] = ourBytes / referenceBytes;
    std::filesystem::remove(ours);
    std::filesystem::remove(reference);
    PK_ENTITY_delete(1, &body);
}
BENCHMARK(BM_TransmitRoundTripOfImportedStepBody)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
