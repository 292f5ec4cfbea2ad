/*
 * XORs a steady-clock reading with a number from one generator shared by all threads, then masks
 * the result to 63 bits so that the signed value cannot be negative.
 */
#include "engine/tools/makeuniqueid.h"

#include <chrono>
#include <mutex>
#include <random>

namespace zp {

int64_t makeUniqueId() {
    static std::mutex mutex;
    static std::mt19937_64 generator = [] {
        std::random_device device("/dev/urandom");
        return std::mt19937_64(device());
    }();
    std::uniform_int_distribution<uint64_t> distribution(0, (uint64_t(1) << 63) - 1);
    const auto nanoseconds =
        uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                     .count());
    uint64_t random;
    {
        // Each draw changes the generator's state, so concurrent callers must take turns.
        std::lock_guard lock(mutex);
        random = distribution(generator);
    }
    return int64_t((nanoseconds ^ random) & ((uint64_t(1) << 63) - 1));
}

}  // namespace zp
