/*
 * Checks the main queue, the serial queue and the parallel index loop. Main-queue tasks wait until
 * the test drains them on its own thread. That queue is shared by the process and the tasks refer
 * to locals, so each test drains what it posted, and the one that installs an executor removes it
 * again. Serial-queue results are read only after waiting for idle or after the queue's
 * destruction.
 */
#include "engine/base/dispatch.h"
#include "tests/support/debuglog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace zp;

TEST(MainQueue, RunsTasksOnlyWhenDrainedInPostingOrder) {
    std::vector<int> order;
    dispatchOnMainQueue([&] { order.push_back(1); });
    dispatchOnMainQueue([&] {
        order.push_back(2);
        // Posted from a task: runs after the tasks already waiting.
        dispatchOnMainQueue([&] { order.push_back(4); });
    });
    dispatchOnMainQueue([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty());
    // The count includes the task posted while draining: three posted beforehand and one from
    // inside the second.
    EXPECT_EQ(drainMainQueue(), 4u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(pendingMainQueueTasks(), 0u);
}

TEST(MainQueue, ThrowingTaskIsLoggedAndLaterTasksStillRun) {
    bool ran = false;
    dispatchOnMainQueue([] { throw std::runtime_error("boom"); });
    // An int is no std::exception, so the queue has to catch more than that type for the third
    // task to run.
    dispatchOnMainQueue([] { throw 42; });
    dispatchOnMainQueue([&] { ran = true; });
    // Capturing starts after posting but before draining, because the tasks throw and are logged
    // during the drain.
    zp::test::CapturedDiagnostics diagnostics("engine");
    drainMainQueue();
    auto out = diagnostics.text();
    EXPECT_TRUE(ran);
    EXPECT_NE(out.find("dispatch.cpp:"), std::string::npos);
    EXPECT_NE(out.find("boom"), std::string::npos);
}

TEST(MainQueue, PostsFromWorkerThreadsAreAllKept) {
    std::atomic<int> count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) dispatchOnMainQueue([&] { ++count; });
        });
    for (auto& t : threads) t.join();
    drainMainQueue();
    // 4 threads with 250 posts each. The joins come before the drain, so a smaller count would
    // mean a lost post.
    EXPECT_EQ(count, 1000);
}

TEST(MainQueue, InstalledExecutorReceivesTasksAndNullRestoresFifo) {
    struct Collecting : MainQueueExecutor {
        std::vector<Task> tasks;
        void post(Task t) override { tasks.push_back(std::move(t)); }
    };
    auto executor = std::make_shared<Collecting>();
    setMainQueueExecutor(executor);
    int value = 0;
    dispatchOnMainQueue([&] { value = 7; });
    // With an executor installed, a task goes to it alone and the built-in queue stays empty.
    EXPECT_EQ(pendingMainQueueTasks(), 0u);
    ASSERT_EQ(executor->tasks.size(), 1u);
    executor->tasks[0]();
    EXPECT_EQ(value, 7);
    setMainQueueExecutor(nullptr);
    dispatchOnMainQueue([&] { value = 8; });
    EXPECT_EQ(drainMainQueue(), 1u);
    EXPECT_EQ(value, 8);
}

TEST(SerialQueue, RunsInOrderOneAtATimeAndSurvivesThrowingTasks) {
    std::vector<int> order;
    std::atomic<int> running = 0;
    // A plain bool and a plain vector are enough because the queue runs one task at a time; an
    // overlap would be seen as a running count above 1.
    bool overlapped = false;
    {
        SerialQueue queue;
        for (int i = 0; i < 50; ++i) {
            // Queued just ahead of task 10, so tasks 10 to 49 show that the queue goes on after an
            // exception.
            if (i == 10) queue.async([] { throw std::runtime_error("task failed"); });
            queue.async([&, i] {
                if (++running > 1) overlapped = true;
                order.push_back(i);
                --running;
            });
        }
        queue.waitUntilIdle();
        EXPECT_EQ(order.size(), 50u);
        // Nothing waits for this task except the queue's destructor, which must run it rather than
        // drop it. The queue is declared after the variables its tasks use and so is destroyed
        // before them.
        queue.async([&] { order.push_back(50); });
    }  // destruction finishes queued work
    ASSERT_EQ(order.size(), 51u);
    for (int i = 0; i <= 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
}

TEST(ConcurrentPerform, RunsEveryIndexOnceAndRethrowsAfterAllStopped) {
    // With a count of 0 the body must not be called at all.
    for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(1000)}) {
        std::vector<std::atomic<int>> runs(count);
        concurrentPerform(count, [&](std::size_t i) { ++runs[i]; });
        for (auto const& r : runs) EXPECT_EQ(r.load(), 1);
    }
    std::atomic<int> ran = 0;
    EXPECT_THROW(concurrentPerform(100,
                                   [&](std::size_t i) {
                                       // Counted before the throw, so index 3 is among the 100
                                       // expected below.
                                       ++ran;
                                       if (i == 3) throw std::runtime_error("body failed");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 100);  // the others still ran
}
