// The interface of every interactive tool. The engine holds exactly one active
// tool and feeds it pointer events, keys, typed values, colours and options; the
// tool routes pointer input to its manipulators first.
#pragma once

#include "engine/base/simd.h"
#include "engine/inputmode.h"
#include "engine/manipulator/manipulator3d.h"
#include "engine/touchevent.h"
#include "engine/workplane.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zp {

class DrawableGeometry;

class InputManager : public Manipulator3DDelegate, public std::enable_shared_from_this<InputManager> {
public:
    InputManager() = default;
    explicit InputManager(bool startsFinished) : finished(startsFinished) {}
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // --- what a manipulator tells its owner -----------------------------------------
    // Hands the manipulator's transform and value on to updateTransform and updateValue.
    // The others keep the defaults of Manipulator3DDelegate: nothing, no new frame,
    // no input taken, values (metres or radians) and transforms accepted.
    void manipulatorDidChange(std::shared_ptr<Manipulator3D> const& manipulator) override;

    ~InputManager() override;

    // --- pointer, drag, keys and values -----------------------------------------------
    // Offers the click to the manipulators; when none takes it, commits.
    virtual void pointerClick(TouchEvent const& event);
    virtual void pointerDoubleClick(TouchEvent const&) {}
    // Manipulator hover: the nearest handle under the pointer is told it is hovered.
    virtual void pointerMoved(TouchEvent const& event);
    virtual void dragBegan(TouchEvent const&) {}
    virtual void dragMoved(TouchEvent const& event);
    virtual void dragEnded(TouchEvent const& event);
    virtual void dragColorDropped(TouchEvent const&, float3 const& /*rgb*/) {}
    virtual void dragColorMoved(TouchEvent const&) {}
    // Escape cancels, delete deletes the selection, return commits, tab does nothing.
    // Returns the sub-mode the tool is in afterwards; the engine ignores it.
    virtual InputSubmode keyPressed(InputKey key, InputSubmode current);
    // Takes the requested sub-mode and answers the one accepted.
    virtual InputSubmode setSubMode(InputSubmode requested) { return requested; }
    virtual void setColor(float3 const& /*rgb*/) {}
    // The tool stops being the engine's active tool.
    virtual void deactivate() {}
    // The tool becomes the engine's active tool.
    virtual void activate() {}
    virtual void cancel() {}
    // Runs the tool's operation as an undoable command. False when the operation
    // failed and nothing was recorded; a tool with nothing to do succeeds.
    virtual bool commit() { return true; }
    // Passes the typed value to every manipulator, then to updateValue.
    virtual void setInputValue(int64_t uniqueInputId, double value);
    virtual void updateOption(int64_t /*optionId*/) {}
    virtual void showPreview() {}
    // Tells the engine whether undo acts on the document history while this tool is
    // active: a modelling tool makes undo cancel it.
    virtual void configureUndo();
    // Zoom, viewport or grid changed: manipulators redraw at their screen size.
    virtual void viewDidChange();
    virtual void updateTemporaryDrawables() {}

    // --- ways out -----------------------------------------------------------------------
    // Commit, then back to the default tool. A failed commit keeps its error line.
    void commitAndExit();
    // Cancel, clear the message and the preview, then back to the default tool.
    void cancelAndExit();

    // --- manipulators -----------------------------------------------------------------
    void addManipulator(std::shared_ptr<Manipulator3D> const& manipulator);
    void removeManipulator(std::shared_ptr<Manipulator3D> const& manipulator);
    void clearManipulators();
    // Appends each manipulator's drawable, in list order, each under its own lock.
    void appendManipulatorGeometry(DrawableGeometry& into) const;

    // False while the tool holds work not yet committed or cancelled.
    bool finished = false;
    std::vector<std::shared_ptr<Manipulator3D>> manipulators;

protected:
    // Gives the click to the first manipulator that takes it; true when one did.
    bool offerClickToManipulators(TouchEvent const& event);
    // Starts a drag on the last manipulator whose pick hits.
    void beginDragOnPickedManipulator(TouchEvent const& event);
    // The delete key: removes the selected elements, sketch curves and faces.
    void deleteSelection();
};

}  // namespace zp
