// A fresh identifier for an input panel.
#pragma once

#include <chrono>
#include <cstdint>
#include <random>

namespace zp {

inline int64_t makeUniqueId() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const uint64_t ns = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    return int64_t((ns ^ random()) & 0x7fffffffffffffffull);
}

}  // namespace zp
