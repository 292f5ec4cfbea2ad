// The transform tool: the selected bodies and meshes are moved, turned or scaled
// with a gizmo (one per sub-mode) on moved copies of their drawings; every finished
// drag or typed value is one step the gizmos build on, and the commit keeps what the
// last step shows as one undo entry (with the copies left in place when "Copy" is on).
#pragma once

#include "engine/inputmode.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/workplane.h"

#include <memory>
#include <optional>
#include <vector>

namespace zp {

class DrawableGeometry;
class MeshElement;
class ParasolidBodyElement;

class TransformWithGizmoManipulator : public InputManagerWithSelection {
public:
    static constexpr int64_t kDistanceIds[3] = {4, 5, 6};
    static constexpr int64_t kAngleIds[3] = {14, 15, 16};
    static constexpr int64_t kScaleId = 24;
    static constexpr int64_t kOriginId = 1111;
    static constexpr int64_t kCopyOptionId = 18;

    template <class E> struct Target {
        std::shared_ptr<E> element;
        // The id its moved drawing carries and the view paints as selected.
        ZephanId previewId;
    };

    TransformWithGizmoManipulator();
    static std::shared_ptr<InputManager> create();

    // d0 = m0, di = mi inverse(m(i-1)): applied in order on the left they give the last step.
    static std::vector<double4x4> stepDeltas(std::vector<double4x4> const& steps);

    void manipulatorDidUpdateValue(std::shared_ptr<Manipulator3D> const& manipulator) override;
    std::optional<Workplane> workplaneForManipulator(std::shared_ptr<Manipulator3D> const& manipulator,
                                                     Workplane const& current, TouchEvent const& event) override;
    bool manipulatorDidSelectInput(int64_t uniqueInputId) override;
    bool updateTransform(double4x4 const& transform) override;
    InputSubmode setSubMode(InputSubmode requested) override;
    void cancel() override;
    bool commit() override;
    void updateOption(int64_t optionId) override;
    void updateTemporaryDrawables() override;
    void selectionDidUpdate() override;
    void showInputPanel() override;

    std::vector<Target<ParasolidBodyElement>> bodies;
    std::vector<Target<MeshElement>> meshes;
    std::shared_ptr<Manipulator3D> gizmo;
    std::shared_ptr<DrawableGeometry> movedPreview;
    std::shared_ptr<DrawableGeometry> copyPreview;
    double4x4 currentTransform = double4x4::identity();
    double4x4 baseTransform = double4x4::identity();
    std::vector<double4x4> steps;
    Workplane gizmoFrame = Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});

private:
    void createGizmo(InputSubmode subMode);
    void rebuildPreview(double4x4 const& T);
    bool copyIsOn() const;
};

}  // namespace zp
