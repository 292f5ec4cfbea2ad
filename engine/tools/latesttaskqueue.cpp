// The counter and the worker live in state shared with the worker thread, so a
// queue (and the tool owning it) may go away while tasks still wait.
#include "engine/tools/latesttaskqueue.h"

#include "engine/base/dispatch.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace zp {

// State shared by the queue and its detached worker. The mutex guards waiting, running and
// stopping; generation is atomic, so generation() can read it without taking the lock.
struct LatestTaskQueue::State {
    struct Numbered {
        uint64_t number;
        Task task;
    };

    std::atomic<uint64_t> generation{0};
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Numbered> waiting;
    bool running = false;
    bool stopping = false;
    std::thread::id workerId;

    static void work(std::shared_ptr<State> state) {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->wake.wait(lock, [&] { return state->stopping || !state->waiting.empty(); });
            if (state->stopping) break;
            // If tasks 2 and 3 are posted while 1 runs, generation is 3 by the time 2 is taken
            // out, so 2 is dropped and 3 runs.
            Numbered next = std::move(state->waiting.front());
            state->waiting.pop_front();
            // Overtaken while waiting: a newer task has its number already.
            if (state->generation.load(std::memory_order_acquire) == next.number) {
                state->running = true;
                // The task runs unlocked because it may itself post to the queue or destroy it,
                // and both take this mutex.
                lock.unlock();
                runTaskGuarded(next.task);
                next.task = nullptr;  // release captures before reporting idle
                lock.lock();
                state->running = false;
            }
            if (state->waiting.empty()) state->idle.notify_all();
        }
        state->waiting.clear();
        state->idle.notify_all();
    }
};

LatestTaskQueue::LatestTaskQueue() : state_(std::make_shared<State>()) {
    std::thread worker(&State::work, state_);
    state_->workerId = worker.get_id();
    worker.detach();
}

LatestTaskQueue::~LatestTaskQueue() {
    {
        // Setting the flag under the lock keeps the worker from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
}

void LatestTaskQueue::post(Task task) {
    {
        std::lock_guard lock(state_->mutex);
        // Numbering and queueing share one lock, so the deque stays in number order. fetch_add
        // returns the old value, hence the + 1.
        const uint64_t number = state_->generation.fetch_add(1, std::memory_order_acq_rel) + 1;
        state_->waiting.push_back({number, std::move(task)});
    }
    state_->wake.notify_one();
}

uint64_t LatestTaskQueue::generation() const { return state_->generation.load(std::memory_order_acquire); }

void LatestTaskQueue::waitUntilIdle() {
    std::unique_lock lock(state_->mutex);
    // Calling this from one of the queue's own tasks would block, since running stays true until
    // that task returns. A stopping queue also ends the wait.
    state_->idle.wait(lock, [&] { return state_->stopping || (state_->waiting.empty() && !state_->running); });
}

}  // namespace zp
