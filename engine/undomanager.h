// The history of model changes. Each command is a pair of closures over the
// document; doing, undoing and redoing are posted to the main queue and run
// there one at a time under the document lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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
    // Runs now, in order, every add, undo and redo still waiting for its turn of the
    // main queue; their posted tasks then find nothing to do. Main thread only, without
    // the document lock: a closing project's last commands reach its store this way.
    void runWaitingSteps();

    // Commands in the history, and how many of them are done.
    std::size_t size() const;
    std::size_t doneCount() const;

private:
    // One piece of posted work: commands to append, or one step forward or back.
    struct Waiting {
        enum class Kind { Append, Step } kind = Kind::Step;
        std::vector<UndoRedo> appended;
        bool forward = true;
    };
    // Shared with the posted tasks, which drop themselves once the manager is gone.
    struct History {
        std::mutex mutex;
        std::mutex postMutex;  // held while work is queued and posted, so both keep one order
        std::vector<UndoRedo> entries;
        std::size_t cursor = 0;  // entries before it are done
        bool alive = true;
        Ticket lastTicket = 0;  // under postMutex
        // Posted and not yet run, oldest first: each posted task runs the oldest.
        std::deque<Waiting> waiting;
    };

    // Queues the work and posts a task that runs the oldest waiting work. Called with postMutex held.
    void post(Waiting work);
    // False when nothing was waiting.
    static bool runOldest(std::shared_ptr<History> const& history, std::shared_ptr<AtomicDatabase> const& database);
    static void runStep(std::shared_ptr<History> const& history, std::shared_ptr<AtomicDatabase> const& database,
                        bool forward);

    std::shared_ptr<History> history_ = std::make_shared<History>();
    std::shared_ptr<AtomicDatabase> database_;
};

}  // namespace zp
