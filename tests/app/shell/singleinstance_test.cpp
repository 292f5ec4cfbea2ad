// The hand-over from a later launch to the running program.
#include "app/shell/singleinstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

QString uniqueName() { return "morvel-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces); }

bool waitUntil(std::function<bool()> done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
    testing::internal::CaptureStdout();
    for (QByteArray message : {QByteArray("not json"), QByteArray("[1,2]"),
                               QByteArray(SingleInstance::kMaxMessageBytes + 10, '[')}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(received.count(), 0);
    EXPECT_NE(printed.find("Dropped a malformed message"), std::string::npos);
}

}  // namespace
