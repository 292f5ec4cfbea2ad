#include "engine/tools/defaultinputmanager.h"

#include "engine/engine.h"

namespace zp {

void DefaultInputManager::activate() {
    InputManagerWithSelection::activate();
    // Back to the world plane as the visible work plane.
    Engine::shared().setVisibleWorkplane(nullptr);
}

void DefaultInputManager::configureUndo() { Engine::shared().enableUndo(true); }

}  // namespace zp
