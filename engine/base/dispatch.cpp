/*
 * Hands main-queue tasks to the executor in force when they are posted, and runs other work on
 * threads of its own. A dispatched task goes to the installed executor or, without one, to the
 * built-in FIFO, where it waits for drainMainQueue. That drain and SerialQueue both run tasks
 * through runTaskGuarded, which logs exceptions, whereas concurrentPerform passes the first one
 * caught back to its caller.
 */
#include "engine/base/dispatch.h"

#include "engine/base/log.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>
#include <vector>

namespace zp {
namespace {

class FifoExecutor final : public MainQueueExecutor {
public:
    void post(Task task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    std::optional<Task> take() {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return std::nullopt;
        Task t = std::move(tasks_.front());
        tasks_.pop_front();
        return t;
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

private:
    std::mutex mutex_;
    std::deque<Task> tasks_;
};

struct MainQueue {
    std::mutex mutex;
    std::shared_ptr<FifoExecutor> fifo = std::make_shared<FifoExecutor>();
    std::shared_ptr<MainQueueExecutor> installed;

    // Returns an owning pointer, so the executor outlives the post even if another thread replaces
    // it meanwhile.
    std::shared_ptr<MainQueueExecutor> current() {
        std::lock_guard lock(mutex);
        if (installed) return installed;
        return fifo;
    }
};

MainQueue& mainQueue() {
    static MainQueue queue;
    return queue;
}

}  // namespace

void setMainQueueExecutor(std::shared_ptr<MainQueueExecutor> executor) {
    auto& q = mainQueue();
    std::lock_guard lock(q.mutex);
    // Tasks already waiting in the FIFO are not moved over; they still need drainMainQueue.
    q.installed = std::move(executor);
}

void dispatchOnMainQueue(Task const& task) {
    if (!task) return;
    mainQueue().current()->post(task);
}

std::size_t drainMainQueue() {
    auto fifo = mainQueue().fifo;
    std::size_t count = 0;
    // take drops the FIFO's lock before the task runs, so a task can post more without deadlock.
    while (auto task = fifo->take()) {
        runTaskGuarded(*task);
        ++count;
    }
    return count;
}

std::size_t pendingMainQueueTasks() { return mainQueue().fifo->size(); }

void runTaskGuarded(Task const& task) {
    try {
        task();
    } catch (const std::exception& e) {
        ZP_LOG(std::string("queued task failed: ") + e.what());
    } catch (...) {
        ZP_LOG("queued task failed with an unknown exception");
    }
}

void concurrentPerform(std::size_t count, std::function<void(std::size_t)> const& body) {
    // A count of 3 on 8 cores gives 3 threads: two helpers and the caller. hardware_concurrency
    // may return 0, hence the floor of 1.
    const std::size_t threads = std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next = 0;
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto work = [&] {
        // The atomic increment gives each index to one thread; a body that throws does not stop
        // the remaining indices.
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                body(i);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads > 0 ? threads - 1 : 0);
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (auto& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

// thread_ is declared last, so the mutex, conditions and flags exist before run starts using them.
SerialQueue::SerialQueue() : thread_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SerialQueue::async(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !running_; });
}

void SerialQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;  // stopping, and nothing left to run
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        // Set under the same lock as the pop, so waitUntilIdle cannot mistake an emptied queue for
        // a finished task.
        running_ = true;
        lock.unlock();
        runTaskGuarded(task);
        lock.lock();
        running_ = false;
        if (tasks_.empty()) idle_.notify_all();
    }
}

}  // namespace zp
