// The one Qt application object of the benchmark program, made on first use by
// whichever benchmark needs an event loop first, with the main queue on it.
#pragma once

#include "bridge/qtmainqueue.h"

#include <QCoreApplication>

inline QCoreApplication& benchApplication() {
    static QCoreApplication* app = [] {
        if (QCoreApplication* existing = QCoreApplication::instance()) return existing;
        static int argc = 1;
        static char name[] = "morvel_bench";
        static char* argv[] = {name, nullptr};
        auto* created = new QCoreApplication(argc, argv);
        installQtMainQueue();
        return created;
    }();
    return *app;
}
