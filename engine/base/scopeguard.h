// Runs one callable when the guard leaves scope: the release of every kernel
// array and temporary kernel entity hangs on one of these.
#pragma once

#include <utility>

namespace zp {

template <class F> class ScopeGuard {
public:
    explicit ScopeGuard(F f) : f_(std::move(f)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() {
        if (active_) f_();
    }
    // The resource changed hands; nothing to release.
    void dismiss() { active_ = false; }

private:
    F f_;
    bool active_ = true;
};

}  // namespace zp
