// Cost of hashing element ids, against std::hash of a packed 64-bit key as reference.
#include "engine/zephanid.h"

#include <benchmark/benchmark.h>

#include <unordered_set>

static void ZephanIdHash(benchmark::State& state) {
    zp::ZephanId id{4, 17, 230};
    for (auto _ : state) {
        benchmark::DoNotOptimize(id.hash());
        // The id changes every round, so each hash has a new input and the compiler cannot compute
        // one result and reuse it.
        ++id.topologyId;
    }
}
BENCHMARK(ZephanIdHash);

static void PackedKeyHashReference(benchmark::State& state) {
    uint64_t key = (uint64_t(17) << 32) | 230;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::hash<uint64_t>{}(key));
        // Steps the key as the id benchmark steps its id, so both loops carry the same extra
        // increment.
        ++key;
    }
}
BENCHMARK(PackedKeyHashReference);

static void ZephanIdSetInsert(benchmark::State& state) {
    for (auto _ : state) {
        std::unordered_set<zp::ZephanId> ids;
        // The last field alone makes the 1000 ids distinct; the middle one repeats in tens, so ids
        // 230 to 239 share 23. The set starts empty each round, so its growth and its freeing are
        // timed too.
        for (uint32_t i = 0; i < 1000; ++i) ids.insert({4, i / 10, i});
        benchmark::DoNotOptimize(ids.size());
    }
}
BENCHMARK(ZephanIdSetInsert);
