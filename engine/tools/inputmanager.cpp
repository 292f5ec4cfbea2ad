// The base behaviour of a tool: keys, the two ways out, undo while active.
#include "engine/tools/inputmanager.h"

#include "engine/atomicdatabase.h"
#include "engine/bridge.h"
#include "engine/engine.h"
#include "engine/tools/deleteselection.h"

namespace zp {

// Gives a tool its default keys, its undo setting and its two ways out. Return and Escape run the
// tool's own commit or cancel first, then set finished, and last switch the engine to the default
// mode. That switch can release the engine's reference to the tool, so both exits hold a shared
// pointer to it until they return.
InputManager::~InputManager() = default;

void InputManager::configureUndo() { Engine::shared().enableUndo(false); }

InputSubmode InputManager::keyPressed(InputKey key, InputSubmode current) {
    switch (key) {
    case InputKey::Escape: cancelAndExit(); break;
    case InputKey::Delete: deleteSelection(); break;
    case InputKey::Return: commitAndExit(); break;
    case InputKey::Tab: break;
    }
    return current;
}

void InputManager::deleteSelection() { deleteSelectedEntities(); }

void InputManager::commitAndExit() {
    // Hold the tool: the mode switch below replaces the engine's reference to it.
    auto keep = shared_from_this();
    const bool committed = commit();
    finished = true;
    auto& engine = Engine::shared();
    // Cleared before the mode switch, so text set during the switch survives. After a failed
    // commit the error stays, yet the tool still ends.
    if (committed) engine.setUiMessage(std::nullopt);
    engine.setInputModeAndSubMode(input_mode::Default, input_submode::Default);
}

void InputManager::cancelAndExit() {
    auto keep = shared_from_this();
    cancel();
    finished = true;
    auto& engine = Engine::shared();
    engine.setUiMessage(std::nullopt);
    if (engine.database) {
        engine.database->perform([](std::shared_ptr<Database> const& document) {
            document->clearTemporaryDrawables();
            document->rebuildGPUVertexBuffer();
        });
    }
    engine.setInputModeAndSubMode(input_mode::Default, input_submode::Default);
}

}  // namespace zp
