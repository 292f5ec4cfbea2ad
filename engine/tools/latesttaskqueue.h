// Runs work off the main thread when only the newest request matters: a task
// still waiting when a newer one is posted is dropped without running.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zp {

class LatestTaskQueue {
public:
    using Task = std::function<void()>;

    LatestTaskQueue();
    // Drops the tasks still waiting and lets a running one finish. Safe from any
    // thread, also from inside one of the queue's own tasks.
    ~LatestTaskQueue();
    LatestTaskQueue(const LatestTaskQueue&) = delete;
    LatestTaskQueue& operator=(const LatestTaskQueue&) = delete;

    // Numbers the task and returns at once. It runs at most once, on the queue's
    // thread, and only if no newer task was posted before its turn came.
    void post(Task task);

    // Tasks numbered so far; the first posted gets number 1.
    uint64_t generation() const;
    // Blocks until every task posted before the call has run or been dropped.
    void waitUntilIdle();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace zp
