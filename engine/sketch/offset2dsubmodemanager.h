// The offset sub-mode (code 13): the boundary of a picked region is offset by a
// typed distance or by dragging an arrow placed on it; the offset curves are
// previewed live and confirming adds them to the sketch as one undo step.
#pragma once

#include "engine/sketch/inputsubmodemanager.h"

#include <memory>
#include <optional>
#include <vector>

namespace zp {

struct Symbol3D;

class Offset2dSubModeManager : public InputSubModeManager {
public:
    static constexpr int64_t kDistanceField = 12;

    struct Anchor {
        double3 position;   // plane coordinates, z 0
        double3 direction;  // unit, plane coordinates
    };

    Offset2dSubModeManager(std::weak_ptr<InputManager> owner, std::shared_ptr<SketchElement> sketch);
    ~Offset2dSubModeManager() override;

    void redraw() override;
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

    // On the selected regions' curves nearest the last pick, pointing away from it.
    Anchor computeArrowAnchor() const;
    bool computeOffset();
    void updatePreview();
    void showDistancePanel(int64_t fieldId, double value);
    std::optional<double> hitArrow(TouchEvent const& event) const;
    // The snapped length along the arrow where the ray passes it, less the grip offset.
    std::optional<double> dragDistance(TouchEvent const& event) const;
    void setDistance(int64_t fieldId, double value);
    static std::vector<std::shared_ptr<Geometry2D>> mergeCollinearSegments(
        std::vector<std::shared_ptr<Geometry2D>> const& curves);
    void updateDatabase(std::vector<std::shared_ptr<Geometry2D>> const& curves) const;

    std::vector<std::shared_ptr<Geometry2D>> results;
    double distance = 0;
    int32_t cornerType = 2;
    Anchor anchor{};
    double4x4 arrowTransform = double4x4::identity();
    float4x4 gizmoModel = float4x4::identity();
    bool dragging = false;
    bool arrowHovered = false;
    double dragOffset = 0;

private:
    std::shared_ptr<Symbol3D> arrowMesh, arrowActiveMesh, arrowHoverMesh;
};

}  // namespace zp
