#include "app/services/serviceline.h"

#include <cstdio>

void printServiceLine(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
