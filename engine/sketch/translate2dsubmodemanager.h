// The translate sub-mode (code 10): the selected curves move by a translation in
// the sketch plane, set by dragging the x and y arrows of a gizmo (tenths of the
// grid step) or by typing; the origin handle moves the gizmo itself. Confirming
// is one undo step; with "Copy elements" copies stay in the old place.
#pragma once

#include "engine/sketch/inputsubmodemanager.h"

#include <array>
#include <memory>
#include <optional>

namespace zp {

struct Symbol3D;

class Translate2dSubModeManager : public InputSubModeManager {
public:
    static constexpr int64_t kCopyOption = 42;
    static constexpr int64_t kXField = 4, kYField = 5, kOriginHandleId = 1111;

    struct Handle {
        int64_t inputId = 0;
        float4x4 modelMatrix = float4x4::identity();
        double value = 0;
    };

    Translate2dSubModeManager(std::weak_ptr<InputManager> owner, std::shared_ptr<SketchElement> sketch);
    ~Translate2dSubModeManager() override;

    void selectionDidUpdate(std::vector<ZephanId> const& ids) override;
    void confirm() override;
    InputSubmode cancel() override;
    void pointerClick(TouchEvent const& event) override;
    void pointerMoved(TouchEvent const& event) override;
    bool dragBegan(TouchEvent const& event) override;
    bool dragMoved(TouchEvent const& event) override;
    bool dragEnded(TouchEvent const& event) override;
    void showOptions() override;
    void updateValue(int64_t fieldId, double value) override;
    void updateOption(int64_t optionId) override;
    std::shared_ptr<AtomicDrawableGeometry> overlayDrawable() override;

    // 1 x arrow, 2 y arrow, 3 origin handle, 0 none: the nearest handle the ray passes.
    int32_t hitHandle(TouchEvent const& event) const;
    // The snapped distance along an arrow's axis from the gizmo origin, less the grab offset.
    std::optional<double> arrowDistance(int32_t handle, TouchEvent const& event) const;
    void rebuildPreviews();
    // The fills of regions whose every bounding curve moves, placed where the move takes them.
    void rebuildPreviewFills();
    void updateDatabase();

    std::array<Handle, 3> handles{Handle{kXField}, Handle{kYField}, Handle{kOriginHandleId}};
    int32_t activeHandle = 0;
    int32_t hoveredHandle = 0;
    double grabOffset = 0;
    bool curvesHidden = false;
    bool keyPointsHidden = false;
    // World point the gizmo sits on before the translation; none until curves are held.
    std::optional<double3> gizmoOrigin;

private:
    void dragOrigin(TouchEvent const& event, bool starting);
    void hideCurves(bool dropKeyPoints);
    void showArrowPanel(int64_t fieldId);
    double3 worldTranslation() const;
    std::shared_ptr<Symbol3D> arrowMeshes[3], originMeshes[3];
};

}  // namespace zp
