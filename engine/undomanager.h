// The history of model changes. Each command is a pair of closures over the
// document; doing, undoing and redoing are posted to the main queue and run
// there one at a time under the document lock.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zp {

class Database;
class AtomicDatabase;

class UndoManager {
public:
    using Closure = std::function<void(std::shared_ptr<Database>)>;
    struct UndoRedo {
        Closure undo;
        Closure redo;
    };

    explicit UndoManager(std::shared_ptr<AtomicDatabase> database);
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Drops the undone tail, appends the command and posts its first run.
    void addUndoOperation(Closure redo, Closure undo);
    void addUndoOperations(std::vector<UndoRedo> const& operations);
    void undo();
    void redo();
    // Runs now, in order, every step still waiting for its turn; the turns find them
    // gone. Main thread: for callers that read the document right after a commit.
    void runPendingSteps();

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
        // What the posted turns are to run, oldest first: each turn runs the oldest.
        std::mutex waitingMutex;
        std::deque<std::function<void()>> waiting;
    };

    // Queues the work and posts a turn for it.
    void post(std::function<void()> work);
    static void runOldest(std::shared_ptr<History> const& history);
    void postStep(bool forward);
    static void runStep(std::shared_ptr<History> const& history, std::shared_ptr<AtomicDatabase> const& database,
                        bool forward);

    std::shared_ptr<History> history_ = std::make_shared<History>();
    std::shared_ptr<AtomicDatabase> database_;
};

}  // namespace zp
