// The section tool: bodies cut in pieces by a sheet made from a plane, a face of a
// body or a sketch curve swept sideways, sized by an arrow, previewed as the sheet
// with the pieces on its two sides, and committed as one undoable command.
#pragma once

#include "engine/base/simd.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/workplane.h"
#include "engine/zephanid.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace zp {

class ArrowManipulator3D;
class DrawableGeometry;
class Element;
class Geometry2D;
class ParasolidBodyElement;

class SectionWithSheetInputManager : public InputManagerWithSelection {
public:
    // The arrow's input id; no panel field goes with it.
    static constexpr int64_t kArrowId = 41;
    // Arrow values below this size change nothing.
    static constexpr double kSmallestValue = 1e-8;

    enum class CutterKind : int32_t { None = 0, Plane = 1, Face = 2, SketchCurve = 3 };

    struct Target {
        std::shared_ptr<ParasolidBodyElement> body;
        std::vector<ZephanId> faces;  // the cutting face of this body (face cutter only)
    };

    SectionWithSheetInputManager();
    ~SectionWithSheetInputManager() override;
    // With its start mark set.
    static std::shared_ptr<InputManager> create();

    void selectionDidUpdate() override;
    void showInputPanel() override;
    void updateValue(int64_t uniqueInputId, double value) override;
    void setInputValue(int64_t uniqueInputId, double value) override;
    void updateOption(int64_t optionId) override;
    void showPreview() override;
    void updateTemporaryDrawables() override;
    bool commit() override;
    void cancel() override;

    // Cuts every target with the sheet of the current value, draws the sheet and the
    // pieces, goes back to the start mark and redraws.
    void updatePreview();

    std::vector<std::shared_ptr<Geometry2D>> sketchCurves;
    double value = 0;  // metres: the arrow's value
    std::vector<Target> targets;
    std::shared_ptr<Workplane> cutterPlane;
    CutterKind cutterKind = CutterKind::None;
    double planeDefault = 0.005;
    double faceDefault = 0.01;
    std::shared_ptr<ArrowManipulator3D> arrow;
    std::shared_ptr<DrawableGeometry> sheetPreview;
    std::shared_ptr<DrawableGeometry> frontPreview;
    std::shared_ptr<DrawableGeometry> backPreview;
    // The bodies the next redraw leaves out of the permanent buffers; handed over once.
    std::shared_ptr<std::set<std::shared_ptr<Element>>> previewBodies;
    float4 sheetColor{1, 0, 0, 0.15f};
    float4 frontColor;
    float4 backColor;

private:
    // While the selection hands the arrow its first value: that preview leaves the
    // cutter open to further picks.
    bool placingArrow = false;
};

}  // namespace zp
