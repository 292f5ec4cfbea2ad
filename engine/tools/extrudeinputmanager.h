// The extrude tool: selected sketch contours swept along their plane's normal by a
// typed or dragged distance, with a draft angle, optionally symmetric, and combined
// with the visible bodies by the boolean sub-mode.
#pragma once

#include "engine/inputmode.h"
#include "engine/parasolid/parasolidboolean.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/tools/selectionresults.h"

#include <memory>
#include <optional>

namespace zp {

class ArrowManipulator3D;

class ExtrudeInputManager : public InputManagerWithSelection {
public:
    static constexpr int64_t kDistanceId = 7;
    static constexpr int64_t kDraftAngleId = 8;
    static constexpr int64_t kSymmetricOptionId = 9;
    static constexpr double kZeroDistance = 1e-8;

    ExtrudeInputManager();
    static std::shared_ptr<InputManager> create();

    // 18-21 give unite, subtract, intersect and a new body; anything else is automatic.
    static BooleanMode booleanModeForSubMode(InputSubmode subMode);

    void updateValue(int64_t uniqueInputId, double value) override;
    InputSubmode setSubMode(InputSubmode requested) override;
    void updateOption(int64_t optionId) override;
    void cancel() override;
    bool commit() override;
    void updateTemporaryDrawables() override;
    void selectionDidUpdate() override;
    void showInputPanel() override;

    std::shared_ptr<ContourAndWorkplane> input;
    double distance = 0;
    double draftAngle = 0;
    std::shared_ptr<ArrowManipulator3D> arrow;

    // Kernel runs of previews so far; a preview whose inputs equal the last one's is skipped.
    int previewRuns = 0;

private:
    // What a preview's result depends on.
    struct PreviewInputs {
        std::shared_ptr<ContourAndWorkplane> input;
        BooleanMode mode;
        double distance;
        double draftAngle;
        bool symmetric;
        bool operator==(const PreviewInputs&) const = default;
    };

    void preview(BooleanMode mode);
    CommitFrame::Operation operation(BooleanMode mode, bool symmetric) const;

    std::optional<PreviewInputs> lastPreview;
};

}  // namespace zp
