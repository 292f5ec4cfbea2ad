/*
 * Drives the undo history through the engine and checks what has run by a shared log of "do x" and
 * "undo x" entries. Adding, undoing and redoing only post steps; the closures run when
 * drainMainQueue or runWaitingSteps is called. The tests then compare the log with the history's
 * size, done count and tickets, where commands past the done count are the undone tail. Reading a
 * count before the drain shows the state before the posted steps.
 */
#include "tests/support/documentfixture.h"

#include <stdexcept>
#include <thread>

using namespace zp;
using zp::test::DocumentFixture;

namespace {

using Log = std::vector<std::string>;

// A command that writes "do name" and "undo name" into log.
std::pair<UndoManager::Closure, UndoManager::Closure> command(std::shared_ptr<Log> log, std::string name) {
    // Both closures hold the shared pointer by value, so the log stays alive for as long as the
    // history keeps them. The pair is ordered redo first, undo second.
    return {[log, name](std::shared_ptr<Database>) { log->push_back("do " + name); },
            [log, name](std::shared_ptr<Database>) { log->push_back("undo " + name); }};
}

}  // namespace

class UndoManagerTest : public DocumentFixture {
protected:
    void add(std::string const& name) {
        // The order of the names matters: both closures have the same type, so swapping them would
        // compile and log "undo a" on adding.
        auto [redo, undo] = command(log, name);
        history().addUndoOperation(redo, undo);
    }
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(UndoManagerTest, NothingRunsUntilTheMainQueueRunsAndThenWithTheCurrentDocument) {
    std::shared_ptr<Database> seen;
    // seen is captured by reference, so this closure must run or be dropped before the test
    // returns.
    history().addUndoOperation([&](std::shared_ptr<Database> d) { seen = d; }, [](std::shared_ptr<Database>) {});
    EXPECT_FALSE(seen);
    EXPECT_EQ(history().doneCount(), 0u);
    drainMainQueue();
    EXPECT_EQ(seen, document());
    EXPECT_EQ(history().doneCount(), 1u);
}

TEST_F(UndoManagerTest, UndoRunsInReverseAndStopsAtTheStart) {
    add("a");
    add("b");
    history().undo();
    history().undo();
    // One undo more than there are commands: it finds nothing done, logs nothing and leaves both
    // commands available for redo.
    history().undo();
    drainMainQueue();
    EXPECT_EQ(*log, (Log{"do a", "do b", "undo b", "undo a"}));
    EXPECT_EQ(history().doneCount(), 0u);
    EXPECT_EQ(history().size(), 2u);
}

TEST_F(UndoManagerTest, ANewCommandAfterUndoDropsTheUndoneTail) {
    add("a");
    add("b");
    history().undo();
    history().undo();
    // Two undos and one redo leave a done and b undone, so adding c removes b and the size stays
    // 2.
    history().redo();
    drainMainQueue();
    add("c");
    drainMainQueue();
    history().redo();  // nothing left to redo
    drainMainQueue();
    EXPECT_EQ(*log, (Log{"do a", "do b", "undo b", "undo a", "do a", "do c"}));
    EXPECT_EQ(history().size(), 2u);
    EXPECT_EQ(history().doneCount(), 2u);
}

TEST_F(UndoManagerTest, AListOfCommandsRunsInOrderOneTaskEach) {
    std::vector<UndoManager::UndoRedo> list;
    for (auto name : {"a", "b", "c"}) {
        auto [redo, undo] = command(log, name);
        // This struct takes undo first, the reverse of the argument order of addUndoOperation.
        list.push_back({undo, redo});
    }
    history().addUndoOperations(list);
    EXPECT_GE(pendingMainQueueTasks(), 3u);
    drainMainQueue();
    EXPECT_EQ(*log, (Log{"do a", "do b", "do c"}));
    EXPECT_EQ(history().doneCount(), 3u);

    // With c undone, the empty list adds nothing but still cuts the tail: the size goes from 3 to
    // 2 while a and b stay done.
    history().undo();
    drainMainQueue();
    history().addUndoOperations({});  // drops the undone tail only
    drainMainQueue();
    EXPECT_EQ(history().size(), 2u);
    EXPECT_EQ(history().doneCount(), 2u);
}

TEST_F(UndoManagerTest, ACommandIsForgottenOnlyWhileItIsTheLastDone) {
    auto [redoA, undoA] = command(log, "a");
    const auto a = history().addUndoOperation(redoA, undoA);
    auto [redoB, undoB] = command(log, "b");
    const auto b = history().addUndoOperation(redoB, undoB);
    EXPECT_NE(a, b);
    // The latest ticket is known as soon as a command is added, while the last done ticket follows
    // only once its step has run.
    EXPECT_EQ(history().latestTicket(), b);
    drainMainQueue();
    EXPECT_EQ(history().lastDoneTicket(), b);
    history().forgetIfLastDone(a);  // not the last done: kept
    drainMainQueue();
    EXPECT_EQ(history().size(), 2u);

    history().undo();
    drainMainQueue();
    EXPECT_EQ(history().lastDoneTicket(), a);
    // Now a is the last done and b is the undone tail behind it; both go, so the size falls from 2
    // to 0 and "undo a" is not logged.
    history().forgetIfLastDone(a);  // goes with the undone tail, running nothing
    drainMainQueue();
    EXPECT_EQ(history().size(), 0u);
    EXPECT_EQ(history().lastDoneTicket(), std::nullopt);
    history().redo();
    drainMainQueue();
    EXPECT_EQ(*log, (Log{"do a", "do b", "undo b"}));
}

TEST_F(UndoManagerTest, TwoCommandsAddedInOneTurnAreBothDone) {
    add("a");
    history().undo();  // posted before b: undoes a before b is added
    add("b");
    add("c");
    // Steps run in posting order. Adding b cuts the undone a from the history, which leaves b and
    // c.
    drainMainQueue();
    EXPECT_EQ(*log, (Log{"do a", "undo a", "do b", "do c"}));
    EXPECT_EQ(history().size(), 2u);
    EXPECT_EQ(history().doneCount(), 2u);
}

TEST_F(UndoManagerTest, AThrowingClosureIsCaughtAndLeavesTheCursor) {
    add("a");
    history().addUndoOperation([](std::shared_ptr<Database>) { throw std::runtime_error("kernel failure"); },
                               [](std::shared_ptr<Database>) {});
    // The exception is raised here, inside the queued step, and must not escape the drain. The
    // failed command is not counted as done, so the undo below reaches a.
    drainMainQueue();
    EXPECT_EQ(history().doneCount(), 1u);
    EXPECT_EQ(bridge->callsStartingWith("setUIErrorMessage"),
              (std::vector<std::string>{"setUIErrorMessage \"Modelling operation impossible\""}));
    // The document lock was released: the next step runs.
    history().undo();
    drainMainQueue();
    EXPECT_EQ(*log, (Log{"do a", "undo a"}));
}

TEST_F(UndoManagerTest, AddsFromAnotherThreadAreSafe) {
    // Only the adding is concurrent. The closures append to the unlocked log vector during the
    // drain on this thread, after join has made sure that all 200 are queued.
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) add("w");
    });
    for (int i = 0; i < 100; ++i) add("m");
    worker.join();
    drainMainQueue();
    EXPECT_EQ(history().doneCount(), 200u);
    EXPECT_EQ(log->size(), 200u);
}

TEST_F(UndoManagerTest, WaitingStepsRunAtOnceInOrderAndTheirTasksThenDoNothing) {
    add("a");
    add("b");
    history().undo();
    // Runs the three steps while their tasks are still posted. Those tasks must find nothing to do
    // later, or the drain below would log everything twice.
    history().runWaitingSteps();
    EXPECT_EQ(*log, (Log{"do a", "do b", "undo b"}));
    EXPECT_EQ(history().doneCount(), 1u);
    history().runWaitingSteps();  // nothing left
    drainMainQueue();
    EXPECT_EQ(*log, (Log{"do a", "do b", "undo b"}));
    // Later work goes through the main queue as before.
    add("c");
    EXPECT_EQ(log->size(), 3u);
    drainMainQueue();
    EXPECT_EQ(*log, (Log{"do a", "do b", "undo b", "do c"}));
    // c took the place of the undone b, so a and c remain.
    EXPECT_EQ(history().size(), 2u);
}

TEST_F(UndoManagerTest, ANewDocumentEmptiesTheHistoryAndDropsItsWaitingSteps) {
    add("a");
    // From here history() is the new manager; the step of a belonged to the old one and must not
    // reach the new document.
    engine().startEngine();  // replaces document and manager before the step runs
    drainMainQueue();
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(history().size(), 0u);
    add("b");
    drainMainQueue();
    EXPECT_EQ(*log, (Log{"do b"}));
}
