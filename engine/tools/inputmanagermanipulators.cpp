// How a tool routes pointer input and typed values to its manipulators.
#include "engine/tools/inputmanager.h"

#include "engine/bridge.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zp {

// Carries input between a tool and its manipulators in both directions. Pointer events go out to
// the handles. A handle that changes reports back through manipulatorDidChange, which feeds
// updateTransform and updateValue and then the input field. A typed value takes the other way: it
// is set on the handles first and then given to updateValue. Drawing gathers the handles' geometry
// for the tool's temporary drawables.
void InputManager::manipulatorDidChange(std::shared_ptr<Manipulator3D> const& manipulator) {
    if (!manipulator) return;
    if (auto matrix = manipulator->transform()) updateTransform(*matrix);
    if (auto value = manipulator->value()) {
        updateValue(value->uniqueInputId, value->value);
        Engine::shared().bridge->setValueToUniqueInput(value->uniqueInputId, value->value);
    }
}

bool InputManager::offerClickToManipulators(TouchEvent const& event) {
    // A copy: taking the click may make the tool change its list.
    const auto handles = manipulators;
    return std::any_of(handles.begin(), handles.end(),
                       [&](auto const& manipulator) { return manipulator && manipulator->pointerClick(event); });
}

void InputManager::pointerClick(TouchEvent const& event) {
    if (offerClickToManipulators(event)) return;
    commit();
}

void InputManager::beginDragOnPickedManipulator(TouchEvent const& event) {
    std::shared_ptr<Manipulator3D> grabbed;
    for (auto const& manipulator : manipulators) {
        if (!manipulator) continue;
        auto pick = manipulator->pick(event);
        // A later hit replaces an earlier one whatever its distance: hits at 1 and then 3 start
        // the drag on the second. A pick at infinite distance does not count.
        if (pick && std::isfinite(pick->distance)) grabbed = manipulator;
    }
    if (grabbed) grabbed->dragBegan(event);
}

void InputManager::pointerMoved(TouchEvent const& event) {
    if (manipulators.empty()) return;
    std::optional<Manipulator3D::Pick> nearest;
    for (auto const& manipulator : manipulators) {
        if (!manipulator) continue;
        auto pick = manipulator->pick(event);
        if (pick && (!nearest || pick->distance < nearest->distance)) nearest = pick;
    }
    // With nothing hit the id is 0, and every handle is told so, which lets the one hovered before
    // drop its highlight.
    const int64_t hovered = nearest ? nearest->uniqueInputId : 0;
    bool redraw = false;
    for (auto const& manipulator : manipulators) {
        if (!manipulator) continue;
        manipulator->setHoveredInputId(hovered);
        redraw = redraw || manipulator->needsRedraw;
    }
    if (redraw) updateTemporaryDrawables();
}

void InputManager::dragMoved(TouchEvent const& event) {
    // The copy keeps the list stable and the handles alive: a drag can reach updateValue, where a
    // tool may remove the very handle that is running.
    const auto handles = manipulators;
    for (auto const& manipulator : handles)
        if (manipulator && manipulator->dragMoved(event)) return;
}

void InputManager::dragEnded(TouchEvent const& event) {
    const auto handles = manipulators;
    for (auto const& manipulator : handles)
        if (manipulator && manipulator->dragEnded(event)) return;
}

void InputManager::setInputValue(int64_t uniqueInputId, double value) {
    for (auto const& manipulator : manipulators)
        if (manipulator) manipulator->setValue(uniqueInputId, value);
    updateValue(uniqueInputId, value);
}

void InputManager::viewDidChange() {
    for (auto const& manipulator : manipulators)
        if (manipulator) manipulator->setNeedsRedraw();
    updateTemporaryDrawables();
}

void InputManager::addManipulator(std::shared_ptr<Manipulator3D> const& manipulator) {
    manipulators.push_back(manipulator);
}

void InputManager::removeManipulator(std::shared_ptr<Manipulator3D> const& manipulator) {
    // Drops every entry equal to the pointer; one that was not in the list changes nothing.
    std::erase(manipulators, manipulator);
}

void InputManager::clearManipulators() { manipulators.clear(); }

void InputManager::appendManipulatorGeometry(DrawableGeometry& into) const {
    for (auto const& manipulator : manipulators) {
        if (!manipulator) continue;
        auto drawn = manipulator->drawableGeometry();
        if (!drawn) continue;
        // The lock covers only the copying of this one drawable and is released before the next
        // handle is asked.
        std::lock_guard lock(drawn->mutex);
        into.append(drawn->geometry);
    }
}

}  // namespace zp
