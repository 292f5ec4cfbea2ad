#include "engine/undomanager.h"

#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/localization.h"

#include <exception>
#include <string>

namespace zp {

// Every change of the history happens on the main thread, in the order the calls
// were made: each call queues its work and posts a task that runs the oldest work
// waiting, unless runWaitingSteps ran it first. An add therefore never cuts off a
// command whose first run is still waiting, adds may come from any thread, and the
// cursor a step sees is the one all earlier calls left behind.

UndoManager::UndoManager(std::shared_ptr<AtomicDatabase> database) : database_(std::move(database)) {}

UndoManager::~UndoManager() {
    std::lock_guard lock(history_->mutex);
    history_->alive = false;
}

UndoManager::Ticket UndoManager::addUndoOperation(Closure redo, Closure undo) {
    return addUndoOperations({UndoRedo{std::move(undo), std::move(redo)}});
}

UndoManager::Ticket UndoManager::addUndoOperations(std::vector<UndoRedo> const& given) {
    // The append and its runs are queued as one unbroken run, so an add on another
    // thread can never slip its append in between and cut this one off.
    std::lock_guard posting(history_->postMutex);
    auto operations = given;
    for (auto& operation : operations) operation.ticket = ++history_->lastTicket;
    post(Waiting{Waiting::Kind::Append, operations, true});
    for (std::size_t i = 0; i < operations.size(); ++i) post(Waiting{});
    return history_->lastTicket;
}

UndoManager::Ticket UndoManager::latestTicket() const {
    std::lock_guard posting(history_->postMutex);
    return history_->lastTicket;
}

std::optional<UndoManager::Ticket> UndoManager::lastDoneTicket() const {
    std::lock_guard lock(history_->mutex);
    if (history_->cursor == 0) return std::nullopt;
    return history_->entries[history_->cursor - 1].ticket;
}

void UndoManager::forgetIfLastDone(Ticket ticket) {
    std::weak_ptr<History> weak = history_;
    dispatchOnMainQueue([weak, ticket] {
        auto history = weak.lock();
        if (!history) return;
        std::lock_guard lock(history->mutex);
        if (!history->alive || history->cursor == 0 || history->entries[history->cursor - 1].ticket != ticket) return;
        history->entries.resize(--history->cursor);
    });
}

void UndoManager::undo() {
    std::lock_guard posting(history_->postMutex);
    post(Waiting{Waiting::Kind::Step, {}, false});
}

void UndoManager::redo() {
    std::lock_guard posting(history_->postMutex);
    post(Waiting{});
}

void UndoManager::runWaitingSteps() {
    while (runOldest(history_, database_)) {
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

void UndoManager::post(Waiting work) {
    {
        std::lock_guard lock(history_->mutex);
        history_->waiting.push_back(std::move(work));
    }
    std::weak_ptr<History> weak = history_;
    dispatchOnMainQueue([weak, database = database_] {
        if (auto history = weak.lock()) runOldest(history, database);
    });
}

bool UndoManager::runOldest(std::shared_ptr<History> const& history, std::shared_ptr<AtomicDatabase> const& database) {
    Waiting work;
    {
        std::lock_guard lock(history->mutex);
        if (!history->alive || history->waiting.empty()) return false;
        work = std::move(history->waiting.front());
        history->waiting.pop_front();
        if (work.kind == Waiting::Kind::Append) {
            // The undone tail is dropped for good, with its closures.
            history->entries.resize(history->cursor);
            history->entries.insert(history->entries.end(), work.appended.begin(), work.appended.end());
            return true;
        }
    }
    runStep(history, database, work.forward);
    return true;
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
