// The relay: per-thread batches delivered whole in one main-thread turn, copies
// made at the call, the order of messages across threads, weak delegates.
#include "bridge/bridgerelay.h"
#include "bridge/qtbridge.h"
#include "tests/support/recordingdelegates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace zp::test {
namespace {

// Corners and id depend on i, so a lost, repeated or swapped triangle shows in a comparison. For i
// = 8 the corners sit at 8 on each axis and the id is (4, 8, 1).
MeshElementTriangle triangle(int i) {
    MeshElementTriangle t{};
    t.p0 = {float(i), 0, 0};
    t.p1 = {0, float(i), 0};
    t.p2 = {0, 0, float(i)};
    t.color = {1, 0.5f, 0.25f, 1};
    t.zephanId = ZephanId(4, uint32_t(i), uint32_t(i % 7));
    return t;
}

// Spins the main loop until done() or a few seconds pass; a hung test fails.
template <class Done> bool waitFor(Done done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        // Messages sent from a worker are delivered by the main thread's event loop, so waiting
        // has to run that loop; a plain sleep here would wait for something that can't happen.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The relay is one shared object that outlives each test, so the fixture attaches fresh recording
// delegates before a test and detaches them after it. Otherwise a delegate or its log would carry
// over into the next test.
class BridgeRelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        relay().setMeshDelegate(mesh.get());
        relay().setControlDelegate(control.get());
    }
    void TearDown() override {
        relay().setMeshDelegate(nullptr, nullptr);
        relay().setControlDelegate(nullptr, nullptr);
    }
    static BridgeRelay& relay() { return BridgeRelay::shared(); }
    // Mesh and control deliveries in one list, in the order they arrive.
    void sharedLog() {
        // The list has no lock. That works because deliveries run on the main thread, the same one
        // that reads the list in the tests.
        auto add = [this](std::string const& entry) { log.push_back(entry); };
        mesh->onMessage = add;
        control->onMessage = add;
    }

    // Held by pointer so that a test can destroy a delegate while the relay is still attached to
    // it.
    std::unique_ptr<RecordingMeshDelegate> mesh = std::make_unique<RecordingMeshDelegate>();
    std::unique_ptr<RecordingControlDelegate> control = std::make_unique<RecordingControlDelegate>();
    QtBridge bridge;
    std::vector<std::string> log;
};

TEST_F(BridgeRelayTest, WorkerBatchArrivesWholeAndByteEqualInOneMainThreadTurn) {
    // A 1 ms timer stands for the frames: it must never run inside a batch.
    bool inBatch = false, timerSawOpenBatch = false;
    int ticks = 0;
    // Runs inside each delivery, so the flag is true exactly between the begin and the end of a
    // batch as the delegate sees them.
    mesh->onMessage = [&](std::string const& entry) {
        if (entry == "beginUpdatingBuffers") inBatch = true;
        if (entry == "endUpdatingBuffers") inBatch = false;
    };
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, [&] {
        ++ticks;
        if (inBatch) timerSawOpenBatch = true;
    });
    // The timer fires only from the event loop, so its ticks compete with the batch for the same
    // loop once waitFor starts spinning it.
    frames.start(1);

    // Filled by the worker and read by the main thread only after join, which is what makes the
    // unlocked access valid.
    std::vector<MeshElementTriangle> sent;
    std::thread worker([&] {
        auto vector = std::make_shared<std::vector<MeshElementTriangle>>();
        bridge.beginUpdatingBuffers();
        for (int i = 0; i < 1000; ++i) {
            // The same vector is refilled in each round, with triangles 0 and 1 first and 1998 and
            // 1999 last. A relay that kept the pointer instead of the contents would deliver empty
            // or repeated data.
            vector->assign({triangle(2 * i), triangle(2 * i + 1)});
            sent.insert(sent.end(), vector->begin(), vector->end());
            bridge.triangleVertices(vector);
            vector->clear();  // the engine refills its vectors as soon as the call returns
        }
        auto lines = std::make_shared<std::vector<DrawablePolyline>>();
        lines->emplace_back(ZephanId(3, 1, 2), float4{0, 0, 0, 1}, 2.0f, 0,
                            std::vector<float3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        lines->emplace_back(ZephanId(3, 1, 3), float4{0, 0, 0, 1}, 2.0f, 1, std::vector<float3>{{5, 5, 5}, {6, 6, 6}});
        // One message with two polylines shows up as two log entries, one per polyline with its
        // vertex count. Clearing the first one's vertices right after the call checks that the
        // copy reaches down to the nested vertex lists.
        bridge.polyline(lines);
        (*lines)[0].vertices->clear();
        bridge.endUpdatingBuffers();
    });
    // The main thread blocks here without running its loop, so the worker must be able to finish
    // sending without waiting for a delivery.
    worker.join();
    ASSERT_TRUE(waitFor([&] { return !mesh->log.empty() && mesh->log.back() == "endUpdatingBuffers"; }));
    // Without proof that the timer ran, the final check on timerSawOpenBatch would hold trivially.
    ASSERT_TRUE(waitFor([&] { return ticks > 3; }));

    // One begin, 1000 triangle messages, two polyline entries and one end make 1004, so index 1000
    // is the last triangle message and 1001 the first polyline.
    ASSERT_EQ(mesh->log.size(), 1u + 1000u + 2u + 1u);
    EXPECT_EQ(mesh->log.front(), "beginUpdatingBuffers");
    EXPECT_EQ(mesh->log[1000], "triangleVertices 2");
    EXPECT_EQ(mesh->log[1001], "polyline 3");
    EXPECT_EQ(mesh->log[1002], "polyline 2");
    ASSERT_EQ(mesh->triangles.size(), sent.size());
    EXPECT_EQ(std::memcmp(mesh->triangles.data(), sent.data(), sent.size() * sizeof(MeshElementTriangle)), 0);
    EXPECT_EQ(mesh->polylines[0], (std::vector<float3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    EXPECT_FALSE(timerSawOpenBatch);
}

TEST_F(BridgeRelayTest, MessagesFromTheMainThreadArriveBeforeTheSendReturns) {
    auto triangles = std::make_shared<std::vector<MeshElementTriangle>>(3, triangle(1));
    bridge.beginUpdatingBuffers();
    bridge.triangleVertices(triangles);
    EXPECT_TRUE(mesh->log.empty());  // held until the end
    bridge.endUpdatingBuffers();
    // No event loop has run since the begin: on the main thread the end call itself delivers the
    // whole batch.
    EXPECT_EQ(mesh->log, (std::vector<std::string>{"beginUpdatingBuffers", "triangleVertices 3", "endUpdatingBuffers"}));

    bridge.setInputMode(2);
    bridge.triangleVertices(triangles);  // outside a batch: delivered alone
    EXPECT_EQ(control->log, std::vector<std::string>{"setInputMode 2"});
    // The text equals the entry inside the batch, but the last entry before this call was the end,
    // so finding it at the back proves a new delivery.
    EXPECT_EQ(mesh->log.back(), "triangleVertices 3");
}

TEST_F(BridgeRelayTest, ControlMessagesAreNeverHeldInABatch) {
    sharedLog();
    std::thread worker([&] {
        bridge.beginUpdatingTemporaryBuffers();
        bridge.temporaryTriangleVertices(std::make_shared<std::vector<MeshElementTriangle>>(1, triangle(1)));
        bridge.setInputSubMode(17);  // sent inside the batch: delivered first
        bridge.endUpdatingTemporaryBuffers();
        bridge.setInputMode(2);  // after the end: delivered after the batch
    });
    worker.join();
    ASSERT_TRUE(waitFor([&] { return log.size() == 5; }));
    // The begin is held together with its contents until the end call, which is why a control
    // message sent after it still overtakes it.
    EXPECT_EQ(log, (std::vector<std::string>{"setInputSubMode 17", "beginUpdatingTemporaryBuffers",
                                             "temporaryTriangleVertices 1", "endUpdatingTemporaryBuffers",
                                             "setInputMode 2"}));
}

TEST_F(BridgeRelayTest, OrderAcrossThreadsFollowsTheSendingOrder) {
    sharedLog();
    // A two-way handshake: 1 says the worker's batch is open, 2 says the main thread has sent its
    // message. It fixes the sending order, so the expected log doesn't depend on scheduling.
    std::atomic<int> step{0};
    std::thread worker([&] {
        bridge.beginUpdatingBuffers();
        bridge.triangleVertices(std::make_shared<std::vector<MeshElementTriangle>>(1, triangle(1)));
        step = 1;
        while (step != 2) std::this_thread::yield();
        bridge.endUpdatingBuffers();
        bridge.setWorkplane(Workplane(), float4{});  // alone, between two batches
        bridge.beginUpdatingBuffers();
        // A batch without contents still delivers its begin and end.
        bridge.endUpdatingBuffers();
        bridge.setInputMode(7);  // after the second batch
    });
    while (step != 1) std::this_thread::yield();
    bridge.setInputMode(3);  // main thread, while the worker's batch is open
    // Delivered within the call, without spinning the loop. The open batch contributes nothing
    // yet, since it takes its place in the order when it ends.
    EXPECT_EQ(log, std::vector<std::string>{"setInputMode 3"});
    step = 2;
    worker.join();
    // One message from the main thread, three entries of the first batch, one workplane, two of
    // the empty batch and one last mode make eight.
    ASSERT_TRUE(waitFor([&] { return log.size() == 8; }));
    EXPECT_EQ(log, (std::vector<std::string>{"setInputMode 3", "beginUpdatingBuffers", "triangleVertices 1",
                                             "endUpdatingBuffers", "setWorkplane", "beginUpdatingBuffers",
                                             "endUpdatingBuffers", "setInputMode 7"}));
}

TEST_F(BridgeRelayTest, ASecondBeginDropsTheUnfinishedBatch) {
    auto one = std::make_shared<std::vector<MeshElementTriangle>>(1, triangle(1));
    auto two = std::make_shared<std::vector<MeshElementTriangle>>(2, triangle(2));
    bridge.beginUpdatingBuffers();
    bridge.triangleVertices(one);
    bridge.beginUpdatingBuffers();
    bridge.triangleVertices(two);
    bridge.endUpdatingBuffers();
    // Both the triangles of the first batch and its begin are gone, so the delegate sees one
    // balanced pair.
    EXPECT_EQ(mesh->log, (std::vector<std::string>{"beginUpdatingBuffers", "triangleVertices 2", "endUpdatingBuffers"}));
}

TEST_F(BridgeRelayTest, PermanentAndTemporaryBatchesAreHeldApart) {
    auto one = std::make_shared<std::vector<MeshElementTriangle>>(1, triangle(1));
    bridge.beginUpdatingBuffers();
    bridge.temporaryTriangleVertices(one);  // not of the open kind: delivered at once
    EXPECT_EQ(mesh->log, std::vector<std::string>{"temporaryTriangleVertices 1"});
    bridge.triangleVertices(one);
    bridge.endUpdatingBuffers();
    // The temporary message already delivered, plus the begin, triangles and end of the permanent
    // batch.
    EXPECT_EQ(mesh->log.size(), 4u);
}

TEST_F(BridgeRelayTest, QueriesAnswerOnTheAskingThreadEvenWhileTheMainThreadWaitsForIt) {
    // Runs on the main thread first and then on the worker. It leaves option 9 inactive again,
    // because the second run starts by expecting that and the state lives in the shared relay.
    auto ask = [&] {
        EXPECT_EQ(bridge.formatLength(12.5, 1), "12.50 mm");
        EXPECT_EQ(bridge.formatArea(4, 1), "4.00 mm²");
        EXPECT_EQ(bridge.formatAngle(45, 1), "45.00°");
        EXPECT_EQ(bridge.formatScale(0), "1.00 x");
        EXPECT_FALSE(bridge.isOptionIconActive(9));
        bridge.setOptionIconActive(9, true);
        EXPECT_TRUE(bridge.isOptionIconActive(9));
        bridge.setOptionIconActive(9, false);
    };
    ask();

    // The worker asks while holding a lock the main thread is blocked on: a query
    // that hopped to the main thread would never return.
    std::mutex documentLock;
    // Waiting for locked makes sure that the worker owns the mutex before the main thread tries to
    // take it; otherwise the main thread might pass through and the test would prove nothing.
    std::atomic<bool> locked{false}, finished{false};
    std::thread worker([&] {
        std::lock_guard lock(documentLock);
        locked = true;
        ask();
        finished = true;
    });
    while (!locked) std::this_thread::yield();
    std::thread watchdog([&] {
        // Allows 3000 * 10 ms, about 30 seconds, and ends early once the worker has finished.
        for (int i = 0; i < 3000 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!finished) {
            ADD_FAILURE() << "a query waited for the main thread";
            // A stuck main thread can't return from the test, so the process has to end from here,
            // after the failure has been recorded.
            std::_Exit(1);
        }
    });
    { std::lock_guard lock(documentLock); }
    worker.join();
    watchdog.join();
    EXPECT_TRUE(finished);
}

// The active state is readable through the bridge whichever side changed it: the engine through
// setOptionIconActive, the user through noteOptionIconActive on the relay. Showing a new set of
// options resets it.
TEST_F(BridgeRelayTest, OptionMirrorFollowsEngineAndUser) {
    bridge.setOptionIconActive(4, true);
    EXPECT_TRUE(bridge.isOptionIconActive(4));
    bridge.showOptionsIcons({OptionIcon{"Symmetric", "icon", 4}});  // a new tool's options start inactive
    EXPECT_FALSE(bridge.isOptionIconActive(4));
    relay().noteOptionIconActive(4, true);  // the user's toggle
    EXPECT_TRUE(bridge.isOptionIconActive(4));
    relay().noteOptionIconActive(4, false);
    EXPECT_FALSE(bridge.isOptionIconActive(4));
}

TEST_F(BridgeRelayTest, WithoutDelegatesMessagesAreDroppedAndQueriesAnswerNothing) {
    relay().setMeshDelegate(nullptr, nullptr);
    relay().setControlDelegate(nullptr, nullptr);
    bridge.setOptionIconActive(9, true);
    std::thread worker([&] {
        bridge.beginUpdatingBuffers();
        bridge.triangleVertices(std::make_shared<std::vector<MeshElementTriangle>>(1, triangle(1)));
        bridge.endUpdatingBuffers();
        bridge.setInputMode(1);
    });
    worker.join();
    bridge.setInputMode(2);
    // Gives anything the worker queued the chance to arrive; without this turn of the loop the
    // empty logs would say nothing about its messages.
    QCoreApplication::processEvents();
    EXPECT_TRUE(mesh->log.empty());
    EXPECT_TRUE(control->log.empty());
    // The value set above isn't reported back while no control delegate is attached.
    EXPECT_FALSE(bridge.isOptionIconActive(9));
    EXPECT_EQ(bridge.formatLength(12.5, 1), "");
    EXPECT_EQ(bridge.formatScale(2), "");
    // The relay tells "no answer" apart from a text by an empty optional; the bridge turns that
    // into an empty string.
    EXPECT_FALSE(relay().formatScale(2).has_value());

    // The base class gives the same answers by default, so callers see no difference between a
    // plain bridge and one without delegates.
    Bridge base;
    EXPECT_FALSE(base.isOptionIconActive(9));
    EXPECT_EQ(base.formatLength(12.5, 1), "");
    EXPECT_EQ(base.formatArea(4, 1), "");
    EXPECT_EQ(base.formatAngle(45, 1), "");
    EXPECT_EQ(base.formatScale(0), "");
}

TEST_F(BridgeRelayTest, ADestroyedDelegateReadsAsAbsent) {
    // The relay isn't told about the destruction. It has to notice by itself, or the calls below
    // would reach freed objects.
    control.reset();
    mesh.reset();
    EXPECT_EQ(relay().controlDelegate(), nullptr);
    EXPECT_EQ(relay().meshDelegate(), nullptr);
    bridge.setInputMode(2);
    bridge.beginUpdatingBuffers();
    bridge.endUpdatingBuffers();
    EXPECT_EQ(bridge.formatLength(1, 1), "");
    EXPECT_FALSE(bridge.isOptionIconActive(1));
}

TEST_F(BridgeRelayTest, QueuedWorkAndEnginePostsShareOneOrder) {
    sharedLog();
    std::thread worker([&] {
        bridge.setInputMode(1);
        // Work posted by the engine has to keep its place between two bridge messages, so both
        // must go through one queue. The closure runs on the main thread, like the deliveries that
        // write to the same log.
        dispatchOnMainQueue([&] { log.push_back("posted"); });
        bridge.setInputMode(2);
    });
    worker.join();
    ASSERT_TRUE(waitFor([&] { return log.size() == 3; }));
    EXPECT_EQ(log, (std::vector<std::string>{"setInputMode 1", "posted", "setInputMode 2"}));
}

}  // namespace
}  // namespace zp::test
