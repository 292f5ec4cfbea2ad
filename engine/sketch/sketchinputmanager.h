// The sketch tool (mode 1): edits one sketch and hands every pointer event, key,
// typed value and option to its current sub-mode. It owns what the sub-modes
// share: the sketch, the sub-mode and the selection of sketch curves.
#pragma once

#include "engine/drawablegeometry.h"
#include "engine/tools/inputmanager.h"
#include "engine/zephanid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace zp {

class InputSubModeManager;
class SketchElement;

class SketchInputManager : public InputManager {
public:
    explicit SketchInputManager(std::shared_ptr<SketchElement> sketch);
    ~SketchInputManager() override;

    // The tool of mode 1: on the selected plane or face, the selected sketch, the last
    // sketch, or a new sketch on world XY.
    static std::shared_ptr<InputManager> create();
    static std::shared_ptr<InputManager> createForSketch(std::shared_ptr<SketchElement> sketch, int32_t faceTag);

    InputSubmode setSubMode(InputSubmode code) override;
    void activate() override;
    void deactivate() override;
    void configureUndo() override;

    void pointerClick(TouchEvent const& event) override;
    void pointerDoubleClick(TouchEvent const& event) override;
    void pointerMoved(TouchEvent const& event) override;
    void dragBegan(TouchEvent const& event) override;
    void dragMoved(TouchEvent const& event) override;
    void dragEnded(TouchEvent const& event) override;
    void viewDidChange() override;
    void updateValue(int64_t inputId, double value) override;
    void updateOption(int64_t optionId) override;
    InputSubmode keyPressed(InputKey key, InputSubmode submode) override;

    // --- the tool's selection of sketch curves and regions ------------------------------
    std::vector<ZephanId> selectedIds() const;
    void notifySelection();
    void setSelection(std::vector<ZephanId> const& ids);
    void toggleSelection(std::vector<ZephanId> const& ids);
    void clearSelection();

    // One symbol per key point of the sketch (sprite 6 for middles, 5 otherwise).
    std::vector<MeshSymbolVertex> keyPointSymbols() const;

    // The sketch for another tool that goes on working in it: kept even when left empty.
    std::shared_ptr<SketchElement> handOverSketch();

    std::shared_ptr<SketchElement> sketch;
    std::shared_ptr<InputSubModeManager> currentSubMode;

private:
    // Takes the face's boundary curves into the sketch, leaving out those it holds already.
    void adoptFaceBoundary();
    // The body face a click lands on before the sketch plane, while nothing is drawn yet.
    std::optional<ZephanId> faceToStartOn(TouchEvent const& event) const;
    // A sketch this tool made and nothing was drawn in leaves with the tool, history and all.
    void dropWhenLeftEmpty();

    // The command that made the sketch for this tool; none for a sketch that was there.
    std::optional<uint64_t> creation;
    // The plane element hidden for the sketch made on it.
    std::optional<ZephanId> hiddenPlane;
    bool sketchHandedOver = false;

public:
    int32_t faceTag = 0;
    std::unordered_set<ZephanId> selection;
};

}  // namespace zp
