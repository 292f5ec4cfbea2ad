// The main queue and serial queues. Engine work deferred to "a later turn of the
// main loop" goes through dispatchOnMainQueue; the application installs an
// executor that posts to its event loop, headless code and tests use the built-in
// FIFO and drain it themselves.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zp {

using Task = std::function<void()>;

// Receives main-queue tasks. post may be called from any thread and must run the
// tasks on the main thread, one at a time, in the order they were posted.
class MainQueueExecutor {
public:
    virtual ~MainQueueExecutor() = default;
    virtual void post(Task task) = 0;
};

// Installs the executor that receives every later dispatchOnMainQueue; null puts
// back the built-in FIFO.
void setMainQueueExecutor(std::shared_ptr<MainQueueExecutor> executor);

// Runs task on a later turn of the main queue. Never blocks; safe from any thread.
void dispatchOnMainQueue(Task const& task);

// Runs the tasks waiting in the built-in FIFO, and those they post, until it is
// empty. Returns how many ran. Call it only from the main thread.
std::size_t drainMainQueue();

// Tasks waiting in the built-in FIFO.
std::size_t pendingMainQueueTasks();

// Runs a task, logging instead of propagating what it throws: a failing closure
// must never take the program down.
void runTaskGuarded(Task const& task);

// Runs body(i) for every i in [0, count) spread over the machine's cores, the calling
// thread taking part, and returns when all have run. What a body throws is rethrown
// here once every thread has stopped (the first one caught).
void concurrentPerform(std::size_t count, std::function<void(std::size_t)> const& body);

// A queue that runs its tasks one at a time, in order, on a thread of its own.
// Destruction finishes the tasks already queued, then joins.
class SerialQueue {
public:
    SerialQueue();
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(Task task);
    // Blocks until every task queued before this call has run.
    void waitUntilIdle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> tasks_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zp
