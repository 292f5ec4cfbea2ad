// Waiting in tests for what a person would see: the event loop turns until the
// condition holds or the time is up.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace zp::test {

// Under load the engine's reports come late: wait for what a person would see.
inline bool waitFor(std::function<bool()> const& ready, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace zp::test
