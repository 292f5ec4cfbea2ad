// The one Qt application of the benchmark program, made on first use: widgets on
// the offscreen platform unless a display is set, the main queue on its loop.
#pragma once

#include <QApplication>

QApplication& benchApplication();
