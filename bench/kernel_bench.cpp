// Cost of the kernel's undo path (mark, change, go back and forth over 100
// bodies) and of storing bodies as memory blobs.
#include "bench/kernelsession.h"
#include "bench/quickrun.h"
#include "kernel/pk.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void allocate(int64_t bytes, void** out, int* code) {
    *out = ::operator new(size_t(bytes > 0 ? bytes : 1));
    *code = 0;
}
void release(int64_t, void* p, int* code) {
    ::operator delete(p);
    *code = 0;
}

int startSession() {
    pkx::Frustrum f;
    f.allocate = allocate;
    f.release = release;
    return bench::beginKernelSession(f);
}

std::vector<int> boxes(int count) {
    std::vector<int> bodies;
    for (int i = 0; i < count; ++i) {
        double corner[3] = {0.2 * i, 0, 0}, size[3] = {0.1, 0.1, 0.1};
        int body = 0;
        PKX_BODY_create_box(corner, size, &body);
        bodies.push_back(body);
    }
    return bodies;
}

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void freeGotoResults(pkx::PmarkGotoResults& r) {
    PK_MEMORY_free(r.new_entities);
    PK_MEMORY_free(r.modified);
    PK_MEMORY_free(r.deleted);
}

// One cycle as a tool commit and its undo/redo make it: mark, colour a body,
// mark, go back, go forward.
void MarkGotoCycle100Bodies(benchmark::State& state) {
    int partition = startSession();
    std::vector<int> bodies = boxes(100);
    int colour = 0;
    PK_ATTDEF_find("SDL/TYSA_COLOUR_2", &colour);
    double before = residentMegabytes();
    size_t i = 0;
    for (auto _ : state) {
        int start = 0, commit = 0, attrib = 0;
        PK_PARTITION_make_pmark_2(partition, nullptr, &start);
        int body = bodies[i++ % bodies.size()];
        PK_ENTITY_ask_first_attrib(body, colour, &attrib);
        if (!attrib) PK_ATTRIB_create_empty(body, colour, &attrib);
        double rgb[3] = {double(i % 7) / 7, 0.5, 0.5};
        PKX_ATTRIB_set_reals(attrib, 0, 3, rgb);
        PK_PARTITION_make_pmark_2(partition, nullptr, &commit);
        pkx::PmarkGotoResults back, forward;
        PK_PMARK_goto_2(start, nullptr, &back);
        PK_PMARK_goto_2(commit, nullptr, &forward);
        freeGotoResults(back);
        freeGotoResults(forward);
    }
    state.counters["rss_growth_MB"] = residentMegabytes() - before;
    bench::endKernelSession();
}
BENCHMARK(MarkGotoCycle100Bodies)->Iterations(bench::iterations(1000))->Unit(benchmark::kMicrosecond);

// An extrude preview that the tool rolls back: a square sheet swept into a block,
// then back to the start mark. Memory must stay flat however many previews run; the
// first thousand previews fill the allocators' pools before the baseline is taken.
void RolledBackExtrudePreview(benchmark::State& state) {
    int partition = startSession();
    boxes(10);
    int start = 0;
    PK_PARTITION_make_pmark_2(partition, nullptr, &start);
    auto preview = [&] {
        pkx::PlaneSf sf;
        int plane = 0, sheet = 0;
        PK_PLANE_create(&sf, &plane);
        const double box[4] = {0, 0.01, 0, 0.01};
        PK_SURF_make_sheet_body(plane, box, &sheet);
        PK_ENTITY_delete(1, &plane);
        const double path[3] = {0, 0, 0.01};
        int n = 0, check = 0;
        int *lateral = nullptr, *base = nullptr;
        PK_BODY_sweep(sheet, path, true, &n, &lateral, &base, &check);
        PK_MEMORY_free(lateral);
        PK_MEMORY_free(base);
        pkx::PmarkGotoResults back;
        PK_PMARK_goto_2(start, nullptr, &back);
        freeGotoResults(back);
    };
    for (int i = 0; i < 1000; ++i) preview();
    const double before = residentMegabytes();
    for (auto _ : state) preview();
    const double growth = residentMegabytes() - before;
    state.counters["rss_growth_MB"] = growth;
    state.counters["growth_KB_per_preview"] = growth * 1024.0 / double(state.iterations());
    bench::endKernelSession();
}
BENCHMARK(RolledBackExtrudePreview)->Iterations(bench::iterations(10000))->Unit(benchmark::kMicrosecond);

// 334 blocks of six faces: a blob of about 2,000 faces, out and back in.
void BlobRoundTrip2000Faces(benchmark::State& state) {
    startSession();
    std::vector<int> bodies = boxes(334);
    for (auto _ : state) {
        pkx::MemoryBlock* blocks = nullptr;
        PK_PART_transmit_b(int(bodies.size()), bodies.data(), nullptr, &blocks);
        int n = 0;
        int* parts = nullptr;
        PK_PART_receive_b(blocks, nullptr, &n, &parts);
        PK_ENTITY_delete(n, parts);
        PK_MEMORY_free(parts);
        PK_MEMORY_block_f(&blocks);
    }
    bench::endKernelSession();
}
BENCHMARK(BlobRoundTrip2000Faces)->Unit(benchmark::kMillisecond);

}  // namespace
