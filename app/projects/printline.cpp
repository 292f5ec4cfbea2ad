#include "app/projects/printline.h"

#include <cstdio>

void printLine(QString const& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
