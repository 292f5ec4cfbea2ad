// The history of model changes. Each command is a pair of closures over the
// document; doing, undoing and redoing are posted to the main queue and run
// there one at a time under the document lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zp {

class Database;
class AtomicDatabase;

class UndoManager {
public:
    using Closure = std::function<void(std::shared_ptr<Database>)>;
    // Names one added command for as long as it stays in the history.
    using Ticket = std::uint64_t;
    struct UndoRedo {
        Closure undo;
        Closure redo;
        Ticket ticket = 0;
    };

    explicit UndoManager(std::shared_ptr<AtomicDatabase> database);
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Drops the undone tail, appends the command and posts its first run.
    Ticket addUndoOperation(Closure redo, Closure undo);
    // Returns the ticket of the last command added (of none: the latest ticket so far).
    Ticket addUndoOperations(std::vector<UndoRedo> const& operations);
    // The ticket of the command added last, by any caller.
    Ticket latestTicket() const;
    // The ticket of the last done command; none when nothing is done.
    std::optional<Ticket> lastDoneTicket() const;
    // Posts the removal of a command that left nothing worth keeping: when it is still the
    // last done one, it and the undone tail leave the history without running a closure.
    void forgetIfLastDone(Ticket ticket);
    void undo();
    void redo();

    // Commands in the history, and how many of them are done.
    std::size_t size() const;
    std::size_t doneCount() const;

private:
    // Shared with the posted tasks, which drop themselves once the manager is gone.
    struct History {
        std::mutex mutex;
        std::mutex postMutex;  // held while one add posts its tasks
        std::vector<UndoRedo> entries;
        std::size_t cursor = 0;  // entries before it are done
        bool alive = true;
        Ticket lastTicket = 0;  // under postMutex
    };

    void postStep(bool forward);
    static void runStep(std::shared_ptr<History> const& history, std::shared_ptr<AtomicDatabase> const& database,
                        bool forward);

    std::shared_ptr<History> history_ = std::make_shared<History>();
    std::shared_ptr<AtomicDatabase> database_;
};

}  // namespace zp
