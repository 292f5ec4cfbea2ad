// The hand-over from a later launch to the running program.
#include "app/shell/singleinstance.h"
#include "tests/support/capturedoutput.h"
#include "tests/support/debuglog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Plays both ends of the hand-over in one process: one SingleInstance listens under a name, and a
// second object or a bare QLocalSocket connects to that name. Each test makes a fresh UUID name,
// so a running program or a parallel test cannot answer in its place. What arrives shows in
// argumentsReceived, counted by a spy, or as a line on stderr when a message is dropped, and
// waitUntil turns the event loop meanwhile.
QString uniqueName() { return "morvel-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Gives up after 20 s. The condition is asked once more at the end, so one met during the last
// slice of events still counts.
bool waitUntil(std::function<bool()> done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(SingleInstance, ALaterLaunchHandsOverItsArguments) {
    const QString name = uniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    SingleInstance later(name);
    EXPECT_TRUE(later.forwardToRunning({"/tmp/x.mvl", "file:///tmp/ä b.stp"}));
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toStringList(), (QStringList{"/tmp/x.mvl", "file:///tmp/ä b.stp"}));
}

TEST(SingleInstance, NobodyRunningMeansNoHandOver) {
    SingleInstance alone(uniqueName());
    EXPECT_FALSE(alone.forwardToRunning({"x"}, 200));
}

TEST(SingleInstance, MalformedAndOverLongMessagesAreDropped) {
    const QString name = uniqueName();
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    const zp::test::DebugLog debugLog("app");
    std::optional<zp::test::CapturedOutput> printed(std::in_place, STDERR_FILENO);
    std::vector<bool> dropped;
    struct Case {
        QByteArray message;
        const char* line;
        // Counted over the whole capture, not per message: the second malformed message brings the
        // same line to 2.
        std::size_t times;
    };
    for (Case const& c : {Case{"not json", "Dropped a malformed message", 1},
                          Case{"[1,2]", "Dropped a malformed message", 2},
                          Case{QByteArray(SingleInstance::kMaxMessageBytes + 10, '['), "Dropped an over-long message", 1}}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(c.message);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
        // The running program reads the message on its own loop: the drop is what shows.
        dropped.push_back(waitUntil([&] { return printed->count(c.line) == c.times; }));
    }
    // Copied before the reset, which ends the capture and would take the text with it.
    const std::string text = printed->text();
    printed.reset();
    EXPECT_EQ(dropped, std::vector<bool>(3, true)) << text;
    EXPECT_EQ(received.count(), 0);
}

}  // namespace
