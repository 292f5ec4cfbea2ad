#include "bench/benchapplication.h"

#include "bridge/qtmainqueue.h"

#include <cstdlib>

QApplication& benchApplication() {
    static int argc = 1;
    static char name[] = "morvel_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auto* created = new QApplication(argc, argv);
        installQtMainQueue();
        return created;
    }();
    return *app;
}
