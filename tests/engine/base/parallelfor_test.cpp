/*
 * Checks that parallelFor calls its body once for each index and keeps a small job on the caller's
 * thread.
 */
#include "engine/base/parallelfor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(ParallelForTest, EveryPieceRunsExactlyOnce) {
    for (std::size_t count : {0u, 1u, 7u, 1000u}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> runs(count);
        zp::parallelFor(count, [&](std::size_t i) { ++runs[i]; }, 1);
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    }
}

TEST(ParallelForTest, FewPiecesStayOnTheCallingThread) {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    zp::parallelFor(5, [&](std::size_t) {
        // Should the pieces spread over several threads after all, the set must still be filled by
        // one at a time.
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
    }, 8);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
}

}  // namespace
