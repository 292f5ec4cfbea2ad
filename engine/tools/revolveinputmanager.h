// The revolve tool: selected sketch contours spun about an axis (of the visible
// plane or a sketch segment) by a typed or dragged angle, combined with the
// visible bodies by the boolean sub-mode.
#pragma once

#include "engine/inputmode.h"
#include "engine/parasolid/parasolidboolean.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/tools/selectionresults.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zp {

class RotateGizmoManipulator3D;

class RevolveInputManager : public InputManagerWithSelection {
public:
    static constexpr int64_t kAngleId = 13;
    static constexpr double kZeroAngle = 1e-11;
    static constexpr double kFullTurn = 6.283185307179586;
    static constexpr double kFullTurnSnap = 1e-5;

    RevolveInputManager();
    static std::shared_ptr<InputManager> create();

    // Where the gizmo stands: on the axis level with the first contour's mean point,
    // x towards that point, normal against the axis direction.
    static Workplane gizmoFrame(ContourAxisAndWorkplane const& input);

    void updateValue(int64_t uniqueInputId, double value) override;
    bool updateTransform(double4x4 const& transform) override;
    InputSubmode setSubMode(InputSubmode requested) override;
    void cancel() override;
    bool commit() override;
    void updateTemporaryDrawables() override;
    void selectionDidUpdate() override;
    void showInputPanel() override;

    std::shared_ptr<ContourAxisAndWorkplane> input;
    double angle = 0;
    std::shared_ptr<RotateGizmoManipulator3D> gizmo;

private:
    // What the last kernel run of a preview was asked for; the same again is not rerun.
    struct PreviewInputs {
        uint64_t inputGeneration = 0;
        BooleanMode mode = BooleanMode::automatic;
        double angle = 0;
        bool operator==(PreviewInputs const&) const = default;
    };

    void preview(BooleanMode mode);
    CommitFrame::Operation operation(BooleanMode mode) const;
    void placeGizmo();

    std::optional<PreviewInputs> previewed;
    // Counts the inputs taken from the selection.
    uint64_t inputGeneration = 0;
};

}  // namespace zp
