// The fillet and chamfer tool: selected edges (a face stands for its edges) are
// rounded or bevelled by one size, previewed on each value; in fillet mode a picked
// blend face switches to changing the radius of its whole chain instead.
#pragma once

#include "engine/inputmode.h"
#include "engine/tools/bodyfaces.h"
#include "engine/tools/inputmanagerwithselection.h"

#include <memory>
#include <optional>
#include <vector>

namespace zp {

class ArrowManipulator3D;

class FilletChamferInputManager : public InputManagerWithSelection {
public:
    struct BodyEdges {
        std::shared_ptr<ParasolidBodyElement> body;
        std::vector<ZephanId> edges;  // in the order collected
    };

    static constexpr int64_t kSizeId = 1;
    static constexpr int64_t kSetbackCornersOptionId = 2;
    static constexpr int64_t kFollowTangentEdgesOptionId = 3;
    static constexpr double kZeroSize = 1e-8;
    // The sub-modes that extend the selection: with it locked they preview again.
    static constexpr InputSubmode kExtendSubmodes[] = {15, 16};

    explicit FilletChamferInputManager(InputMode mode);
    // For input_mode::Fillet or input_mode::Chamfer; sets the start mark.
    static std::shared_ptr<InputManager> create(InputMode mode);

    void activate() override;
    void showInputPanel() override;
    void selectionDidUpdate() override;
    // A typed size reaches the arrow and the field only once a preview took it.
    void setInputValue(int64_t uniqueInputId, double value) override;
    void updateValue(int64_t uniqueInputId, double value) override;
    void updateOption(int64_t optionId) override;
    InputSubmode setSubMode(InputSubmode requested) override;
    void updateTemporaryDrawables() override;
    bool commit() override;
    void cancel() override;

    // Records the edit of every target at the size as one command; false when the
    // kernel refused (nothing is recorded then).
    bool createFilletChamfer(double newSize);

    bool isFillet() const { return mode == input_mode::Fillet; }

    const InputMode mode;
    std::vector<BodyEdges> edgeTargets;
    std::vector<BodyFaces> blendTargets;
    // The last size that previewed without error.
    double size = 0;
    // The radius of the chain found at the last selection change.
    double blendRadius = 0;
    bool editingBlends = false;
    // A radius previewed without error since the chain was chosen: only then does
    // a commit change the chain (a size left from the edges would remove it).
    bool blendRadiusPreviewed = false;
    std::shared_ptr<ArrowManipulator3D> arrow;
    // Kernel runs of the previews, for the benchmarks.
    int64_t previewRuns = 0;

private:
    // False when the kernel refused the size: the selection then stays as open to
    // clicks as it was before.
    bool previewAt(double value);
    // The edit of every record at the size, with the option states asked now; a
    // commit stops at the first refusal, a preview goes on with the other bodies.
    CommitFrame::Operation editing(double value, bool stopAtRefusal) const;
    void showBodiesAsTheyStand();
    // The point and direction of the handle: on the anchor, into the material.
    std::optional<std::pair<double3, double3>> handlePlacement(ZephanId anchor) const;
    void placeHandle(std::pair<double3, double3> const& placement);
    bool collectBlendChains(std::vector<ZephanId> const& faces, ZephanId& anchor);
    void collectEdges(std::vector<ZephanId> const& faces, std::vector<ZephanId> const& edges, ZephanId& anchor);
    void removeHandle();
    // The value last handed to a preview, so the arrow's echo of a typed value runs no second one.
    std::optional<double> lastPreviewed;
};

}  // namespace zp
