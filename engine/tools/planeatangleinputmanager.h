// The plane-at-angle tool: a new construction plane through a selected axis,
// turned about it by a typed angle or a one-ring gizmo on the axis origin.
#pragma once

#include "engine/base/simd.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/workplane.h"

#include <cstdint>
#include <memory>

namespace zp {

class PlaneElement;
class RotateGizmoManipulator3D;

class PlaneAtAngleInputManager : public InputManagerWithSelection {
public:
    static constexpr int64_t kAngleId = 40;

    PlaneAtAngleInputManager();
    static std::shared_ptr<InputManager> create();

    // The plane at angle 0: through the axis origin, x along the axis, normal the
    // in-plane y axis that fromOriginAndNormal gives for the axis direction.
    static Workplane referencePlane(double3 axisOrigin, double3 axisDirection);

    void updateValue(int64_t uniqueInputId, double value) override;
    bool updateTransform(double4x4 const& transform) override;
    void updateTemporaryDrawables() override;
    void cancel() override;
    bool commit() override;
    void selectionDidUpdate() override;
    void showInputPanel() override;

    // Turns the reference plane by angle about the axis and puts its origin where
    // the gizmo's transform carries the axis origin.
    void updatePlane();

    double4x4 gizmoTransform = double4x4::identity();
    std::shared_ptr<RotateGizmoManipulator3D> gizmo;
    std::shared_ptr<Workplane> basePlane;
    double3 axisDirection;
    double3 axisOrigin;
    // Outside the document until the commit adds it.
    std::shared_ptr<PlaneElement> planeElement;
    // Radians, right-hand rule about the axis direction.
    double angle = 0;
};

}  // namespace zp
