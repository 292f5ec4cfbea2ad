// The face align tool: a face of one body is laid against a face of another (frame
// origins together, normals opposed), then slid along the moved face's own axes, or
// along its axis for a cylinder or cone, with a move gizmo; one rigid motion of the
// first body is committed.
#pragma once

#include "engine/tools/inputmanagerwithselection.h"
#include "engine/workplane.h"

#include <memory>
#include <optional>
#include <vector>

namespace zp {

class DrawableGeometry;
class ParasolidBodyElement;

class FaceAlignInputManager : public InputManagerWithSelection {
public:
    static constexpr int64_t kXDistanceId = 25;
    static constexpr int64_t kYDistanceId = 26;
    static constexpr int64_t kZDistanceId = 27;

    struct BodyFaces {
        std::shared_ptr<ParasolidBodyElement> body;
        std::vector<ZephanId> faces;  // in selection order
    };

    FaceAlignInputManager();
    static std::shared_ptr<InputManager> create();

    // A planar face's frame, else one on the face's axis, else its interior point and normal.
    static std::optional<Workplane> faceWorkplane(int face);
    // Carries the moving face's frame origin onto the target's and turns its normal against the target's.
    static std::optional<double4x4> alignmentTransform(int movingFace, int targetFace);

    std::optional<Workplane> workplaneForManipulator(std::shared_ptr<Manipulator3D> const& manipulator,
                                                     Workplane const& current, TouchEvent const& event) override;
    void updateValue(int64_t uniqueInputId, double value) override;
    bool updateTransform(double4x4 const& transform) override;
    void cancel() override;
    bool commit() override;
    void updateTemporaryDrawables() override;
    void selectionDidUpdate() override;
    void showInputPanel() override;

    std::shared_ptr<Manipulator3D> gizmo;
    bool axialFace = false;
    Workplane gizmoFrame = Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    double4x4 currentTransform = double4x4::identity();
    double4x4 alignTransform = double4x4::identity();
    std::vector<BodyFaces> entries;
    std::shared_ptr<DrawableGeometry> preview;

private:
    // The moving body's drawable at its start, moved by T; drawn once, then only transformed.
    void rebuildPreview(double4x4 const& T);
    void hideMovingBody();

    std::shared_ptr<DrawableGeometry> movingDrawable;
};

}  // namespace zp
