#include "bench/benchapplication.h"

#include "bridge/qtmainqueue.h"

#include <cstdlib>

QApplication& benchApplication() {
    static int argc = 1;
    static char name[] = "morvel_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    // Engine benchmarks put back the built-in queue they drain; this one runs on Qt's loop.
    installQtMainQueue();
    return *app;
}
