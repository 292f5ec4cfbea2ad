#include "engine/tools/inputmanager.h"

#include "engine/bridge.h"
#include "engine/engine.h"

namespace zp {

void InputManager::configureUndo() { Engine::shared().enableUndo(true); }

void InputManager::commitAndExit() {
    commit();
    finished = true;
    auto& engine = Engine::shared();
    engine.bridge->setUIMessage(std::nullopt, std::nullopt);
    engine.setInputModeAndSubMode(input_mode::Default, input_submode::Default);
}

void InputManager::cancelAndExit() {
    cancel();
    finished = true;
    auto& engine = Engine::shared();
    engine.bridge->setUIMessage(std::nullopt, std::nullopt);
    engine.setInputModeAndSubMode(input_mode::Default, input_submode::Default);
}

}  // namespace zp
