// Morvel's entry point.
#include "engine/engine.h"

#include <cstdio>

int main() {
    zp::Engine::shared().startEngine();
    std::puts("Morvel: the engine starts; its window is not built yet.");
    return 0;
}
