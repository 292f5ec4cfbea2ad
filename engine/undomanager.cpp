#include "engine/undomanager.h"

#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/localization.h"

#include <exception>
#include <string>

namespace zp {

// Every change of the history happens inside main-queue tasks, in the order the
// calls were made. An add therefore never cuts off a command whose first run is
// still waiting, adds may come from any thread, and the cursor a task sees is the
// one all earlier calls left behind. runPendingSteps only takes the waiting work
// out of turn on the main thread, oldest first, so the order stays.

UndoManager::UndoManager(std::shared_ptr<AtomicDatabase> database) : database_(std::move(database)) {}

UndoManager::~UndoManager() {
    std::lock_guard lock(history_->mutex);
    history_->alive = false;
}

void UndoManager::addUndoOperation(Closure redo, Closure undo) {
    addUndoOperations({UndoRedo{std::move(undo), std::move(redo)}});
}

void UndoManager::addUndoOperations(std::vector<UndoRedo> const& operations) {
    std::weak_ptr<History> weak = history_;
    // The append and its runs are posted as one unbroken run of tasks, so an add on
    // another thread can never slip its append in between and cut this one off.
    std::lock_guard posting(history_->postMutex);
    post([weak, operations] {
        auto history = weak.lock();
        if (!history) return;
        std::lock_guard lock(history->mutex);
        if (!history->alive) return;
        // The undone tail is dropped for good, with its closures.
        history->entries.resize(history->cursor);
        history->entries.insert(history->entries.end(), operations.begin(), operations.end());
    });
    for (std::size_t i = 0; i < operations.size(); ++i) postStep(true);
}

void UndoManager::undo() { postStep(false); }

void UndoManager::redo() { postStep(true); }

void UndoManager::post(std::function<void()> work) {
    {
        std::lock_guard lock(history_->waitingMutex);
        history_->waiting.push_back(std::move(work));
    }
    std::weak_ptr<History> weak = history_;
    dispatchOnMainQueue([weak] {
        if (auto history = weak.lock()) runOldest(history);
    });
}

void UndoManager::runOldest(std::shared_ptr<History> const& history) {
    std::function<void()> work;
    {
        std::lock_guard lock(history->waitingMutex);
        if (history->waiting.empty()) return;  // run early by runPendingSteps
        work = std::move(history->waiting.front());
        history->waiting.pop_front();
    }
    work();
}

void UndoManager::runPendingSteps() {
    for (;;) {
        {
            std::lock_guard lock(history_->waitingMutex);
            if (history_->waiting.empty()) return;
        }
        runOldest(history_);
    }
}

std::size_t UndoManager::size() const {
    std::lock_guard lock(history_->mutex);
    return history_->entries.size();
}

std::size_t UndoManager::doneCount() const {
    std::lock_guard lock(history_->mutex);
    return history_->cursor;
}

void UndoManager::postStep(bool forward) {
    std::weak_ptr<History> weak = history_;
    auto database = database_;
    post([weak, database, forward] {
        if (auto history = weak.lock()) runStep(history, database, forward);
    });
}

void UndoManager::runStep(std::shared_ptr<History> const& history, std::shared_ptr<AtomicDatabase> const& database,
                          bool forward) {
    Closure closure;
    {
        std::lock_guard lock(history->mutex);
        if (!history->alive || !database) return;
        if (forward) {
            if (history->cursor >= history->entries.size()) return;
            closure = history->entries[history->cursor].redo;
        } else {
            if (history->cursor == 0) return;
            closure = history->entries[history->cursor - 1].undo;
        }
    }
    try {
        database->perform([&](std::shared_ptr<Database> const& document) {
            // One command's rows reach the file together or not at all.
            StoreBatch batch(*document->storage);
            closure(document);
        });
    } catch (const std::exception& e) {
        // Nothing above a main-queue task could catch it: the step is not taken.
        ZP_LOG(std::string(forward ? "redo" : "undo") + " failed: " + e.what());
        Engine::shared().setUiMessage(Localization::localized("Modelling operation impossible"));
        return;
    } catch (...) {
        ZP_LOG(std::string(forward ? "redo" : "undo") + " failed");
        Engine::shared().setUiMessage(Localization::localized("Modelling operation impossible"));
        return;
    }
    std::lock_guard lock(history->mutex);
    if (forward)
        ++history->cursor;
    else
        --history->cursor;
}

}  // namespace zp
