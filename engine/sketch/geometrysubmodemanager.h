// The drawing sub-mode (codes 1-7): collects snapped points by clicks or one
// press-drag-release, keeps the rubber band, snap feedback and value fields up to
// date, and commits each finished curve as one undoable step.
#pragma once

#include "engine/sketch/inputsubmodemanager.h"
#include "engine/sketch/sketchelementgenerator.h"

#include <memory>
#include <optional>

namespace zp {

// The generator of a drawing code with its value field ids; null for other codes.
std::unique_ptr<SketchElementGenerator> makeSketchGenerator(InputSubmode code);

class GeometrySubModeManager : public InputSubModeManager {
public:
    static constexpr int64_t kConstructionOption = 28;

    GeometrySubModeManager(std::weak_ptr<InputManager> owner, std::shared_ptr<SketchElement> sketch);
    ~GeometrySubModeManager() override;

    // The drawing preview is the whole temporary drawable here.
    void redraw() override;
    InputSubmode setSubMode(InputSubmode code) override;
    void viewDidChange() override;
    void pointerClick(TouchEvent const& event) override;
    void pointerDoubleClick(TouchEvent const& event) override;
    void pointerMoved(TouchEvent const& event) override;
    bool dragBegan(TouchEvent const& event) override;
    bool dragMoved(TouchEvent const& event) override;
    bool dragEnded(TouchEvent const& event) override;
    void showOptions() override;
    InputSubmode keyPressed(InputKey key, InputSubmode submode) override;
    void updateValue(int64_t fieldId, double value) override;
    void updateOption(int64_t optionId) override;

    // Commits the generator's curve, if any, and starts the next shape; the curves made
    // become the tool's selection unless the tool is being left.
    void endCurrentElement(bool selectMade = true);
    // Leaving the drawing other than by Escape: a shape with typed sizes is committed as
    // shown (a pointer-placed last point without typed values is left out). Whether one was.
    bool keepTypedShape(bool selectMade);
    void refreshValueFields();
    SketchInputPoints pointsForFields() const;
    void updateOverlay();
    MeshSymbolVertex snapMarkerAt(double2 point, int16_t symbol) const;

    bool construction = false;
    std::unique_ptr<SketchElementGenerator> generator;
    std::optional<MeshSymbolVertex> snapMarker;
    std::optional<double2> dragStart;
    std::shared_ptr<Geometry2D> extendedCurve;
    uint64_t shownFieldCount = 0;
    std::optional<SketchSnap> currentSnap;
    TouchEvent lastPointerEvent;

private:
    // The snap for a point sized from `from`: a snap that would pull it back onto `from`
    // gives way to the pointer's own place, unless the pointer is on `from` itself.
    std::optional<SketchSnap> snapAwayFrom(TouchEvent const& event, std::optional<double2> from) const;
    // The shape's points from a drag between dragStart and the snap, live point last.
    void placeDragPoints(std::optional<SketchSnap> const& snapped);
    // Shows a curve hidden for an extension again, with its key points.
    void showHiddenCurves();
    double4x4 toWorldMatrix() const { return workplane.toWorld; }
};

}  // namespace zp
