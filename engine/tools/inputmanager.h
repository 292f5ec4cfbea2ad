// The interface of every interactive tool. The engine holds exactly one active
// tool and feeds it pointer events, keys, typed values, colours and options.
// Every operation does nothing by default so a tool overrides only what it uses.
#pragma once

#include "engine/base/simd.h"
#include "engine/inputmode.h"
#include "engine/touchevent.h"

#include <cstdint>

namespace zp {

class InputManager {
public:
    virtual ~InputManager() = default;

    virtual void pointerClick(TouchEvent const&) {}
    virtual void pointerDoubleClick(TouchEvent const&) {}
    virtual void pointerMoved(TouchEvent const&) {}
    virtual void dragBegan(TouchEvent const&) {}
    virtual void dragMoved(TouchEvent const&) {}
    virtual void dragEnded(TouchEvent const&) {}
    virtual void dragColorDropped(TouchEvent const&, float3 const& /*rgb*/) {}
    virtual void dragColorMoved(TouchEvent const&) {}
    // Returns the sub-mode the tool is in afterwards; the engine ignores it.
    virtual InputSubmode keyPressed(InputKey, InputSubmode current) { return current; }
    // Takes the requested sub-mode and answers the one accepted.
    virtual InputSubmode setSubMode(InputSubmode requested) { return requested; }
    virtual void setColor(float3 const& /*rgb*/) {}
    // The tool stops being the engine's active tool.
    virtual void deactivate() {}
    // The tool becomes the engine's active tool.
    virtual void activate() {}
    virtual void cancel() {}
    // Runs the tool's operation as an undoable command.
    virtual void commit() {}
    virtual void setInputValue(int64_t /*inputId*/, double /*modelValue*/) {}
    virtual void updateOption(int64_t /*optionId*/) {}
    virtual void showPreview() {}
    // Tells the engine whether undo acts on the document history while this tool is active.
    virtual void configureUndo();
    virtual void viewDidChange() {}
    virtual void updateTemporaryDrawables() {}

    // Commit, clear the message and go back to the default mode.
    void commitAndExit();
    // Cancel, clear the message and preview and go back to the default mode.
    void cancelAndExit();

    // False while the tool holds work not yet committed.
    bool finished = true;
};

}  // namespace zp
