// The taper tool: selected faces of a body turned by an angle about a selected
// edge of the same body, pulled away from that edge across the first face, with
// one ring of the rotate gizmo and an "Angle" field.
#pragma once

#include "engine/tools/inputmanagerwithselection.h"
#include "engine/workplane.h"

#include <memory>
#include <optional>
#include <vector>

namespace zp {

class ParasolidBodyElement;
class RotateGizmoManipulator3D;

class FaceTaperInputManager : public InputManagerWithSelection {
public:
    static constexpr int64_t kAngleId = 11;
    static constexpr double kZeroAngle = 1e-11;
    // Below this a hinge fixes no pull direction.
    static constexpr double kDegenerateLength = 1e-8;

    // The selected faces and edges of one body; the first edge is the hinge.
    struct BodyFacesAndEdges {
        std::shared_ptr<ParasolidBodyElement> body;
        std::vector<ZephanId> faces;
        std::vector<ZephanId> edges;
    };

    // Where a taper pulls and where its ring stands: x along the pull, the normal
    // against the hinge, so that the ring turns about a line along the hinge.
    struct Hinge {
        double3 pullDirection;
        Workplane gizmoFrame;
    };
    // From a point inside the first face and the hinge edge: across a straight hinge
    // towards the point; for a closed flat hinge along its plane's normal towards it.
    // Empty when neither gives a direction. The caller holds the kernel.
    static std::optional<Hinge> hingeFor(double3 facePoint, int edge);

    FaceTaperInputManager();
    static std::shared_ptr<InputManager> create();

    void selectionDidUpdate() override;
    void showInputPanel() override;
    void updateValue(int64_t uniqueInputId, double value) override;
    bool updateTransform(double4x4 const& transform) override;
    void updateTemporaryDrawables() override;
    bool commit() override;
    void cancel() override;

    // Records the taper of every target by the angle; false when the kernel refused.
    bool createTaper(double3 direction, double taperAngle);

    std::shared_ptr<RotateGizmoManipulator3D> gizmo;
    std::vector<BodyFacesAndEdges> targets;
    double3 pullDirection{0, 0, 1};
    // The last angle whose preview succeeded for every target: what the commit applies.
    double angle = 0;

private:
    void removeGizmo();
    // The selection gives targets but no usable hinge: nothing to turn about.
    void refuseHinge();
    bool hingeRefused = false;
};

}  // namespace zp
