// The sketch tool as far as the engine needs it: the tool of mode 1 and the
// sketch it edits. Drawing and its sub-modes come with sketching.
#pragma once

#include "engine/tools/inputmanager.h"

#include <cstdint>
#include <memory>

namespace zp {

class SketchElement;

class SketchInputManager : public InputManager {
public:
    static std::shared_ptr<InputManager> makeInputManagerFromSketch(std::shared_ptr<SketchElement> sketch,
                                                                    uint32_t flags);

    std::shared_ptr<SketchElement> sketchElement;
};

inline std::shared_ptr<InputManager> SketchInputManager::makeInputManagerFromSketch(
    std::shared_ptr<SketchElement> sketch, uint32_t) {
    auto tool = std::make_shared<SketchInputManager>();
    tool->sketchElement = std::move(sketch);
    return tool;
}

}  // namespace zp
