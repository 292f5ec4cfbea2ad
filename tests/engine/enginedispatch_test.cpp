/*
 * Checks how the engine switches between tools and passes input on to the active one. A scripted
 * tool records what the engine asks of it, while the bridge records what the engine reports to the
 * interface, and the tests compare both records as exact ordered lists. Tests usually install the
 * scripted tool, clear the bridge so that the installation's own reports do not count, then make
 * one request. Some work is posted to the main queue and runs only when a test drains it, so the
 * state before and after the drain is part of what is checked.
 */
#include "tests/support/enginefixture.h"

#include <cmath>

using namespace zp;
using zp::test::EngineFixture;

namespace {

// A tool that writes down what the engine asks of it.
struct ScriptedTool : InputManager {
    // Holds life cycle calls, values and keys in the order they came. configureUndo and setSubMode
    // leave no entry, so the exact comparisons below need not allow for them; pointer events go to
    // their own list.
    std::vector<std::string> log;
    std::vector<TouchEvent> events;
    InputSubmode acceptSubMode = -1;  // -1 accepts whatever is asked

    void activate() override { log.push_back("activate"); }
    void deactivate() override { log.push_back("deactivate"); }
    // Reports success but leaves the finished flag alone, so a test that sees the flag change
    // after a commit knows the engine set it.
    bool commit() override {
        log.push_back("commit");
        return true;
    }
    void cancel() override { log.push_back("cancel"); }
    void configureUndo() override { Engine::shared().enableUndo(false); }
    // A fixed answer lets a test tell the asked sub mode from the accepted one: with acceptSubMode
    // at 14, a request for 9 gets 14 back.
    InputSubmode setSubMode(InputSubmode s) override { return acceptSubMode < 0 ? s : acceptSubMode; }
    void pointerClick(TouchEvent const& e) override { events.push_back(e); }
    void pointerMoved(TouchEvent const& e) override { events.push_back(e); }
    void dragColorDropped(TouchEvent const& e, float3 const&) override { events.push_back(e); }
    // std::to_string writes a double with six decimals, so 0.5 is logged as 0.500000.
    void setInputValue(int64_t id, double v) override { log.push_back("value " + std::to_string(id) + " " + std::to_string(v)); }
    InputSubmode keyPressed(InputKey k, InputSubmode s) override {
        log.push_back("key " + std::to_string(int(k)) + " " + std::to_string(s));
        return s;
    }
};

}  // namespace

using EngineDispatch = EngineFixture;

// The mode before any switch is 99999, so asking for 0 counts as a change and makes a new tool.
// The whole switch happens inside the call, with no drain of the main queue.
TEST_F(EngineDispatch, FirstSwitchStartsANewDefaultToolAndReportsInOrder) {
    auto installed = engine().inputManager;
    engine().setInputModeAndSubMode(0, 14);
    EXPECT_NE(engine().inputManager, installed);
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{
                                 "activeSketch 0:0:0",
                                 "setUIMessage none none",
                                 "showInputPanel 0 fields 0",
                                 "setFocusToUniqueInput 0",
                                 "showOptionsIcons 0",
                                 "showColorPicker 0",
                                 "highlightElements",
                                 "setWorkplane",  // the default tool shows the world plane again
                                 "setInputMode 0",
                                 "setInputSubMode 14",
                             }));
    EXPECT_EQ(engine().inputMode, 0);
    EXPECT_EQ(engine().inputSubMode, 14);
    EXPECT_TRUE(engine().undoEnabled);
}

// The tool is left unfinished on purpose: a real switch would commit it first, so the absence of a
// commit shows that an equal mode skips the switch.
TEST_F(EngineDispatch, SameModeOnlyChangesTheSubMode) {
    auto tool = std::make_shared<ScriptedTool>();
    tool->finished = false;
    engine().startNewInputmanger(tool, 2);
    bridge->clear();
    engine().setInputModeAndSubMode(2, 17);
    EXPECT_EQ(engine().inputManager, tool);
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"setInputSubMode 17"}));
    EXPECT_EQ(std::count(tool->log.begin(), tool->log.end(), "commit"), 0);
}

TEST_F(EngineDispatch, UnfinishedToolIsCommittedAndTheSwitchWaitsForTheMainQueue) {
    auto tool = std::make_shared<ScriptedTool>();
    tool->finished = false;
    engine().startNewInputmanger(tool, 2);
    bridge->clear();

    engine().setInputModeAndSubMode(0, 14);
    EXPECT_EQ(tool->log, (std::vector<std::string>{"activate", "commit"}));
    EXPECT_TRUE(tool->finished);
    // The commit is done but the old mode stays in force, and nothing is reported until the queue
    // runs.
    EXPECT_EQ(engine().inputMode, 2);
    EXPECT_TRUE(bridge->calls.empty());

    // The switch, then the refresh of the world plane the default tool shows.
    EXPECT_EQ(drainMainQueue(), 2u);
    EXPECT_EQ(tool->log, (std::vector<std::string>{"activate", "commit", "deactivate"}));
    EXPECT_EQ(engine().inputMode, 0);
    EXPECT_EQ(bridge->callsStartingWith("setInputMode"), (std::vector<std::string>{"setInputMode 0"}));
    EXPECT_EQ(bridge->calls.back(), "setInputSubMode 14");
}

// The first request commits the tool and marks it finished, so the second finds nothing to wait
// for and switches at once. When the posted request runs, mode 0 is already active and it takes
// the path for an equal mode.
TEST_F(EngineDispatch, SecondRequestInTheGapSwitchesAtOnceAndThePostedOneOnlyReappliesTheSubMode) {
    auto tool = std::make_shared<ScriptedTool>();
    tool->finished = false;
    engine().startNewInputmanger(tool, 2);
    engine().setInputModeAndSubMode(0, 14);
    engine().setInputModeAndSubMode(0, 14);
    EXPECT_EQ(engine().inputMode, 0);
    auto current = engine().inputManager;
    bridge->clear();
    drainMainQueue();
    EXPECT_EQ(engine().inputManager, current);
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"setInputSubMode 14"}));
    EXPECT_EQ(std::count(tool->log.begin(), tool->log.end(), "commit"), 1);
}

TEST_F(EngineDispatch, UnknownModesGiveTheDefaultToolAndReportTheirOwnNumber) {
    // Each number differs from the one before it, and the first from 99999, so every pass is a
    // full switch.
    for (InputMode mode : {19, 99, -5}) {
        bridge->clear();
        engine().setInputModeAndSubMode(mode, 14);
        EXPECT_TRUE(std::dynamic_pointer_cast<DefaultInputManager>(engine().inputManager));
        EXPECT_EQ(engine().inputMode, mode);
        EXPECT_EQ(bridge->callsStartingWith("setInputMode "),
                  (std::vector<std::string>{"setInputMode " + std::to_string(mode)}));
    }
}

TEST_F(EngineDispatch, NullToolChangesNothing) {
    auto before = engine().inputManager;
    engine().startNewInputmanger(nullptr, 3);
    EXPECT_EQ(engine().inputManager, before);
    // 99999 is the mode the engine holds before any tool has been installed by a test.
    EXPECT_EQ(engine().inputMode, 99999);
    EXPECT_TRUE(bridge->calls.empty());
}

// Handing over the same tool object skips deactivate and activate, yet the new mode number is
// still stored and reported.
TEST_F(EngineDispatch, ReinstallingTheActiveToolNeitherStopsNorRestartsIt) {
    auto tool = std::make_shared<ScriptedTool>();
    engine().startNewInputmanger(tool, 5);
    engine().startNewInputmanger(tool, 6);
    EXPECT_EQ(tool->log, (std::vector<std::string>{"activate"}));
    EXPECT_EQ(engine().inputMode, 6);
    EXPECT_EQ(bridge->callsStartingWith("setInputMode"), (std::vector<std::string>{"setInputMode 5", "setInputMode 6"}));
}

TEST_F(EngineDispatch, SubModeIsWhatTheToolAccepts) {
    auto tool = std::make_shared<ScriptedTool>();
    tool->acceptSubMode = 14;
    engine().startNewInputmanger(tool, 1);
    bridge->clear();
    engine().setSubMode(9);
    EXPECT_EQ(engine().inputSubMode, 14);
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"setInputSubMode 14"}));
}

TEST_F(EngineDispatch, PointerEventsWidenAndOnlyHoverNormalises) {
    auto tool = std::make_shared<ScriptedTool>();
    engine().startNewInputmanger(tool, 2);
    float4x4 camera = float4x4::identity();
    // A translation makes the camera product differ from identity, so an event carrying an
    // untouched identity matrix would fail the comparison below.
    camera.columns[3] = {1, 2, 3, 1};
    engine().setProjectionViewModelMatrix(camera, float4x4::identity(), float4x4::identity());

    engine().pointerMoved(TouchEvent::Source::Pointer, {0.1f, 0, 0}, {0, 0, 2}, TouchEvent::Shift, 0.25f);
    engine().pointerClick(TouchEvent::Source::Pointer, {0.1f, 0, 0}, {0, 0, 2}, TouchEvent::Command, 0.25f);
    ASSERT_EQ(tool->events.size(), 2u);
    EXPECT_EQ(tool->events[0].rayDirection, double3(0, 0, 1));
    EXPECT_EQ(tool->events[1].rayDirection, double3(0, 0, 2));
    // The expected value is the float widened to double; 0.1f is not exactly 0.1, so comparing
    // with the double literal would fail.
    EXPECT_EQ(tool->events[0].rayOrigin.x, double(0.1f));
    EXPECT_EQ(tool->events[0].pickTolerance, 0.25);
    EXPECT_EQ(tool->events[0].modifiers, TouchEvent::Shift);
    EXPECT_EQ(tool->events[1].modifiers, TouchEvent::Command);
    EXPECT_EQ(tool->events[1].cameraMatrix, engine().projectionViewModelMatrix);
    ASSERT_TRUE(engine().lastPointerMove);
    // Length 1 shows this is still the hover event, since the later click carried a direction of
    // length 2.
    EXPECT_EQ(engine().lastPointerMove->rayDirection, double3(0, 0, 1));
    EXPECT_TRUE(engine().pivotNeedsUpdate);

    // The call passes neither a source nor modifiers, so the event must arrive with Pointer and 0.
    engine().dropColor({0, 0, 0}, {1, 0, 0}, 0.5f, {1, 0, 0});
    EXPECT_EQ(tool->events[2].source, TouchEvent::Source::Pointer);
    EXPECT_EQ(tool->events[2].modifiers, 0);
}

TEST_F(EngineDispatch, KeysAndValuesReachTheActiveTool) {
    auto tool = std::make_shared<ScriptedTool>();
    engine().startNewInputmanger(tool, 2);
    engine().keyPress(InputKey::Return, 17);
    engine().setValueToUniqueInput(3, 0.5);
    EXPECT_EQ(tool->log, (std::vector<std::string>{"activate", "key 2 17", "value 3 0.500000"}));
}

// With document undo off, undo goes to the tool: it is cancelled rather than committed, and the
// default tool is back before the call returns. The redo that follows must not bring the old mode
// back.
TEST_F(EngineDispatch, UndoWhileAModellingToolIsActiveCancelsTheTool) {
    auto tool = std::make_shared<ScriptedTool>();
    tool->finished = false;
    engine().startNewInputmanger(tool, 2);  // its undo configuration turns document undo off
    ASSERT_FALSE(engine().undoEnabled);
    engine().undo();
    EXPECT_EQ(tool->log, (std::vector<std::string>{"activate", "cancel", "deactivate"}));
    EXPECT_EQ(engine().inputMode, 0);
    EXPECT_EQ(engine().inputSubMode, 14);
    engine().redo();
    EXPECT_EQ(engine().inputMode, 0);
}

TEST_F(EngineDispatch, ConfirmCommitsAndReturnsToTheDefaultTool) {
    auto tool = std::make_shared<ScriptedTool>();
    tool->finished = false;
    engine().startNewInputmanger(tool, 2);
    // Unlike a mode request on an unfinished tool, this commits and switches within the one call.
    engine().confirm();
    EXPECT_EQ(tool->log, (std::vector<std::string>{"activate", "commit", "deactivate"}));
    EXPECT_EQ(engine().inputMode, 0);
    // Only the refresh of the world plane: the switch itself needed no second turn.
    EXPECT_EQ(pendingMainQueueTasks(), 1u);
}
