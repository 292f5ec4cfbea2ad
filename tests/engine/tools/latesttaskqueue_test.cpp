// Only the newest waiting task runs; the queue may die with tasks still waiting.
#include "engine/tools/latesttaskqueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zp {
namespace {

// A gate a task waits at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, open = false;

    void pass() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
    }
    void waitUntilEntered() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

struct Record {
    std::mutex mutex;
    std::vector<int> ran;
    void add(int n) {
        std::lock_guard lock(mutex);
        ran.push_back(n);
    }
};

TEST(LatestTaskQueue, OnlyTheNewestOfTasksPostedWhileBusyRuns) {
    LatestTaskQueue queue;
    Gate gate;
    Record record;
    queue.post([&] {
        gate.pass();
        record.add(0);  // a running task is never interrupted
    });
    gate.waitUntilEntered();
    for (int i = 1; i <= 3; ++i) queue.post([&record, i] { record.add(i); });
    gate.release();
    queue.waitUntilIdle();
    EXPECT_EQ(record.ran, (std::vector<int>{0, 3}));
    EXPECT_EQ(queue.generation(), 4u);
}

TEST(LatestTaskQueue, ASingleTaskOnAnIdleQueueRunsAndIsNumberedOne) {
    LatestTaskQueue queue;
    EXPECT_EQ(queue.generation(), 0u);
    Record record;
    queue.post([&] { record.add(1); });
    EXPECT_EQ(queue.generation(), 1u);
    queue.waitUntilIdle();
    EXPECT_EQ(record.ran, std::vector<int>{1});
}

TEST(LatestTaskQueue, DyingWithTasksWaitingDropsThemAndLetsTheRunningOneFinish) {
    auto gate = std::make_shared<Gate>();
    auto ran = std::make_shared<std::atomic<int>>(0);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        LatestTaskQueue queue;
        queue.post([gate, finished] {
            gate->pass();
            finished->store(true);
        });
        gate->waitUntilEntered();
        for (int i = 0; i < 3; ++i) queue.post([ran] { ++*ran; });
    }  // the queue goes while a task runs and three wait
    gate->release();
    for (int i = 0; i < 10000 && !finished->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(finished->load());
    EXPECT_EQ(ran->load(), 0);
}

TEST(LatestTaskQueue, AQueueMayBeDestroyedByItsOwnTask) {
    // The last owner of a tool can be a hover task holding it for a moment.
    struct Owner {
        LatestTaskQueue queue;
    };
    auto owner = std::make_shared<Owner>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto* queue = &owner->queue;
    queue->post([owner = std::move(owner), done]() mutable {
        owner.reset();
        done->store(true);
    });
    for (int i = 0; i < 10000 && !done->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(done->load());
}

}  // namespace
}  // namespace zp
