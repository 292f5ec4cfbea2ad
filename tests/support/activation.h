// Making a test's window the active one on a display other tests share.
#pragma once

#include <QTest>
#include <QWidget>

namespace zp::test {

// On the shared display a window of another test can take the activation: the window is
// made active again until it is.
inline bool activateUntilActive(QWidget* window) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        window->activateWindow();
        if (QTest::qWaitForWindowActive(window, 2000)) return true;
    }
    return false;
}

}  // namespace zp::test
