// How a tool routes pointer input and typed values to its manipulators.
#include "engine/tools/inputmanager.h"

#include <algorithm>

namespace zp {

void InputManager::manipulatorDidChange(std::shared_ptr<Manipulator3D> const&) {}

bool InputManager::offerClickToManipulators(TouchEvent const&) { return false; }

void InputManager::pointerClick(TouchEvent const& event) {
    if (offerClickToManipulators(event)) return;
    commit();
}

void InputManager::beginDragOnPickedManipulator(TouchEvent const&) {}

void InputManager::pointerMoved(TouchEvent const&) {}

void InputManager::dragMoved(TouchEvent const&) {}

void InputManager::dragEnded(TouchEvent const&) {}

void InputManager::setInputValue(int64_t uniqueInputId, double value) { updateValue(uniqueInputId, value); }

void InputManager::viewDidChange() { updateTemporaryDrawables(); }

void InputManager::addManipulator(std::shared_ptr<Manipulator3D> const& manipulator) {
    manipulators.push_back(manipulator);
}

void InputManager::removeManipulator(std::shared_ptr<Manipulator3D> const& manipulator) {
    std::erase(manipulators, manipulator);
}

void InputManager::clearManipulators() { manipulators.clear(); }

void InputManager::appendManipulatorGeometry(DrawableGeometry&) const {}

}  // namespace zp
