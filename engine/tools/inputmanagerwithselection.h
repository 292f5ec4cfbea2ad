// The base of every modelling tool and of the default tool: a selection filter,
// hover picking off the main thread, clicks that change the engine's selection,
// colour drag and drop onto bodies, and the handover of the selection on start.
#pragma once

#include "engine/base/simd.h"
#include "engine/tools/commitframe.h"
#include "engine/tools/inputmanager.h"
#include "engine/tools/latesttaskqueue.h"
#include "engine/tools/selectionfilter.h"
#include "engine/zephanid.h"

#include <memory>
#include <optional>
#include <vector>

namespace zp {

class InputManagerWithSelection : public InputManager {
public:
    // The result of one kind's pick.
    struct SelectionResult {
        ZephanId id;
        double rayParameter = 0;
        double3 point;
    };

    InputManagerWithSelection(SelectionFilter filter, bool startsFinished);
    ~InputManagerWithSelection() override;

    // --- what a concrete tool supplies ------------------------------------------------
    // The selection changed and suits the filter (or became empty).
    virtual void selectionDidUpdate() {}
    // Shows the tool's title and prompt.
    virtual void showInputPanel() {}

    // --- the base class's handling ----------------------------------------------------
    void pointerClick(TouchEvent const& event) override;
    void pointerMoved(TouchEvent const& event) override;
    void dragBegan(TouchEvent const& event) override;
    void dragColorDropped(TouchEvent const& event, float3 const& rgb) override;
    void dragColorMoved(TouchEvent const& event) override;
    void activate() override;

    // The entity under the pointer for this filter; all zeros when nothing is hit.
    // Takes the document lock for each kind's pick; callers must not hold it.
    ZephanId pickForFilter(TouchEvent const& event) const;
    // Highlights exactly this id (nothing for a zero type); tells the interface only on a change.
    void setHighlighted(ZephanId id);
    // Adds the face's missing edges to the selection, or removes them all when none is missing.
    void toggleFaceEdges(ZephanId face);
    // Deselects a selected axis or sketch curve; otherwise it replaces any selected one.
    void toggleSingleAxis(ZephanId id);
    // An axis, a sketch curve, or an edge when the filter takes edges as axes.
    bool isAxisLike(ZephanId id) const;
    // The face's edges as edge ids of its body, in the kernel's order.
    std::vector<ZephanId> faceEdgeIds(ZephanId face) const;
    void setAlwaysExtend(bool value);

    // Sets the start mark of a tool that changes the model (its factory calls it once).
    void startCommitFrame();

    std::vector<ZephanId> highlighted;
    ZephanId hovered;
    ZephanId colorDropTarget;
    LatestTaskQueue taskQueue;
    SelectionFilter selectionFilter;
    bool clickCommits = false;
    bool hoverSuspended = false;
    bool alwaysExtend = false;
    // Held by tools that change the model; a colour drop is ignored while it exists,
    // since going back to its start mark would silently drop the colour again.
    std::unique_ptr<CommitFrame> commitFrame;

private:
    // The main-queue half of a hover pick.
    void applyHover(ZephanId id);
    void applyColorTarget(ZephanId id);
};

}  // namespace zp
