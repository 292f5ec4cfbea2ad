// Independent pieces of work over the cores: the threads share one counter and each
// takes the next piece until none is left.
#include "engine/base/parallelfor.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace zp {

void parallelFor(std::size_t count, std::function<void(std::size_t)> const& work, std::size_t piecesPerThread) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min(cores, std::max<std::size_t>(1, count / std::max<std::size_t>(1, piecesPerThread)));
    std::atomic<std::size_t> next{0};
    auto drain = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(drain);
    drain();
}

}  // namespace zp
