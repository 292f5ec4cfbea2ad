/*
 * Works through a shared queue of sketches in timed batches on the main queue, each batch posting
 * the next until the queue is empty or the engine holds another database.
 */
#include "engine/deferredfills.h"

#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/engine.h"
#include "engine/sketch/sketchelement.h"

#include <chrono>
#include <deque>

namespace zp {

namespace {

// Work per turn: long enough that a push per batch costs little beside it, short
// enough that input between the batches still feels immediate.
constexpr auto kBatch = std::chrono::milliseconds(50);

using Queue = std::deque<std::weak_ptr<SketchElement>>;

void nextBatch(std::weak_ptr<AtomicDatabase> handle, std::shared_ptr<Queue> left) {
    dispatchOnMainQueue([handle, left] {
        auto database = handle.lock();
        // The engine may have switched documents since this turn was posted; returning without
        // posting again also ends the chain.
        if (!database || Engine::shared().database != database) return;
        const bool more = database->perform([&](std::shared_ptr<Database> const& document) {
            const auto start = std::chrono::steady_clock::now();
            bool completed = false;
            // The clock is checked between sketches, so a long one runs to its end: after a sketch
            // of 80 ms the loop stops and the rest waits.
            while (!left->empty() && std::chrono::steady_clock::now() - start < kBatch) {
                auto sketch = left->front().lock();
                left->pop_front();
                if (sketch && sketch->completeDeferredFills()) completed = true;
            }
            if (completed) document->rebuildGPUVertexBuffer();
            return !left->empty();
        });
        if (more) nextBatch(handle, left);
    });
}

}  // namespace

void completeFillsOnLaterTurns(std::weak_ptr<AtomicDatabase> handle, std::vector<std::weak_ptr<SketchElement>> sketches) {
    if (sketches.empty()) return;
    nextBatch(std::move(handle), std::make_shared<Queue>(sketches.begin(), sketches.end()));
}

}  // namespace zp
