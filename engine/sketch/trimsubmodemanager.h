// The trim sub-mode (code 9): the piece of a sketch curve between two
// neighbouring crossings is shown under the pointer and removed by a click, the
// curve shrinking, splitting in two or disappearing, as one undo step.
#pragma once

#include "engine/sketch/inputsubmodemanager.h"

#include <memory>
#include <vector>

namespace zp {

class TrimSubModeManager : public InputSubModeManager {
public:
    TrimSubModeManager(std::weak_ptr<InputManager> owner, std::shared_ptr<SketchElement> sketch);
    ~TrimSubModeManager() override;

    void pointerClick(TouchEvent const& event) override;
    void pointerMoved(TouchEvent const& event) override;
    void showOptions() override;
    InputSubmode keyPressed(InputKey key, InputSubmode submode) override;

    // What is left of the curve without the piece; empty when nothing is (or the pair is not handled).
    static std::vector<std::shared_ptr<Geometry2D>> remainingPieces(std::shared_ptr<Geometry2D> const& curve,
                                                                    std::shared_ptr<Geometry2D> const& piece);
    void showTrimPreview();
    void markPieceEnds(std::shared_ptr<Geometry2D> const& piece);

    // A contour curve: its id names the sketch curve it was cut from.
    std::shared_ptr<Geometry2D> hoveredPiece;
    std::shared_ptr<AtomicDrawableGeometry> markers = std::make_shared<AtomicDrawableGeometry>();
};

}  // namespace zp
