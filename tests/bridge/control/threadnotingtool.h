// A tool with work pending that counts the engine's calls on it made off the main
// thread: the flows that run the engine on the worker leave the tool to the main one.
#pragma once

#include "engine/tools/inputmanager.h"

#include <mutex>
#include <thread>

namespace control::test {

class ThreadNotingTool : public zp::InputManager {
public:
    explicit ThreadNotingTool(std::thread::id main) : main_(main) {}

    zp::InputSubmode setSubMode(zp::InputSubmode requested) override {
        note();
        return requested;
    }
    void activate() override { note(); }
    void deactivate() override { note(); }
    void cancel() override { note(); }
    bool commit() override {
        note();
        return true;
    }
    void viewDidChange() override { note(); }

    int callsOffTheMainThread() const {
        std::lock_guard lock(mutex_);
        return offMain_;
    }

private:
    void note() {
        std::lock_guard lock(mutex_);
        if (std::this_thread::get_id() != main_) ++offMain_;
    }
    std::thread::id main_;
    mutable std::mutex mutex_;
    int offMain_ = 0;
};

}  // namespace control::test
