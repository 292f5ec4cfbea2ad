// Turns a hang into a failure: a step that is not done by its deadline prints what
// hung and ends the test program, so a deadlock fails the run instead of stalling it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace zp::test {

class Watchdog {
public:
    Watchdog(std::string step, std::chrono::milliseconds deadline)
        : step_(std::move(step)), thread_([this, deadline] { watch(deadline); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        woken_.notify_all();
        thread_.join();
    }
    Watchdog(Watchdog const&) = delete;
    Watchdog& operator=(Watchdog const&) = delete;

private:
    void watch(std::chrono::milliseconds deadline) {
        std::unique_lock lock(mutex_);
        if (woken_.wait_for(lock, deadline, [this] { return done_; })) return;
        std::fprintf(stderr, "Hung for %lld ms: %s\n", static_cast<long long>(deadline.count()), step_.c_str());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }

    std::string step_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool done_ = false;
    std::thread thread_;  // last: started once the rest is in place
};

// Runs a step under a watchdog.
template <class Step> auto withinDeadline(std::string const& step, Step&& run, std::chrono::milliseconds deadline) {
    Watchdog watchdog(step, deadline);
    return run();
}

}  // namespace zp::test
