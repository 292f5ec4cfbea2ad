// The default sketch sub-mode (code 14): selects and measures curves, toggles
// their construction flag, erases them, and edits them by dragging key points
// or curves (option-drag keeps copies of the old shapes), every change undoable.
#pragma once

#include "engine/sketch/inputsubmodemanager.h"
#include "engine/sketch/sketchelementgenerator.h"

#include <memory>
#include <optional>

namespace zp {

class DefaultSubModeManager : public InputSubModeManager {
public:
    static constexpr int64_t kConstructionOption = 28;

    DefaultSubModeManager(std::weak_ptr<InputManager> owner, std::shared_ptr<SketchElement> sketch);
    ~DefaultSubModeManager() override;

    void viewDidChange() override;
    void confirm() override;
    InputSubmode cancel() override;
    void pointerClick(TouchEvent const& event) override;
    bool dragBegan(TouchEvent const& event) override;
    bool dragMoved(TouchEvent const& event) override;
    bool dragEnded(TouchEvent const& event) override;
    void showOptions() override;
    void updateOption(int64_t optionId) override;
    void eraseSelection() override;

    // The info bar gets the measurement of one or two selected curves, else nothing.
    void showMeasurement();
    // The press point in plane coordinates, on a grid node when near one (always in grid mode 1).
    std::optional<double2> pressPoint(TouchEvent const& event) const;
    // Whether an option-drag of the current snapshots keeps copies of the old shapes.
    bool copyAllowed() const;
    // The shape the snapshot would take with the pointer at p; null when the edit does not apply.
    std::shared_ptr<Geometry2D> editCurve(std::shared_ptr<Geometry2D> const& original, double2 p, bool single,
                                          std::optional<Picking::PickResult> const& pick);
    void refreshValueFields();

    uint64_t shownFieldCount = 0;
    double2 dragStart;
    std::unique_ptr<SketchElementGenerator> editGenerator;
    bool valuesShown = false;
    bool copyOnConfirm = false;

private:
    // Shows the dimensions of a single circle, arc or ellipse edit through a generator.
    void setUpEditGenerator(std::unique_ptr<SketchElementGenerator> generator, std::vector<double2> const& shape);
    void rememberKeyPointSnap(SketchSnap const& snapped);
    void setConstructionOption(bool enabled, bool active);
};

}  // namespace zp
