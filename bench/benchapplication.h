// The one Qt application of the benchmark program, made on first use: widgets on
// the offscreen platform unless a display is set. Every call puts the main queue on
// its loop; benchmarks that drain the queue themselves put back the built-in one.
#pragma once

#include <QApplication>

QApplication& benchApplication();
