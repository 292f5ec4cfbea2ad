// The rotate-plane tool: a new construction plane on a selected plane or planar
// face, turned about a selected axis by a one-ring gizmo or a typed angle.
#pragma once

#include "engine/base/simd.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/tools/selection.h"
#include "engine/workplane.h"

#include <cstdint>
#include <memory>

namespace zp {

class PlaneElement;
class RotateGizmoManipulator3D;

class RotatePlaneInputManager : public InputManagerWithSelection {
public:
    static constexpr int64_t kAngleId = 40;

    RotatePlaneInputManager();
    static std::shared_ptr<InputManager> create();

    // The foot of the plane's origin on the axis line.
    static double3 pivotOf(Workplane const& plane, double3 axisOrigin, double3 axisDirection);
    // Where the gizmo stands: on the pivot, its normal against the axis direction, so
    // that a positive turn goes by the right-hand rule about the axis.
    static Workplane gizmoFrame(double3 pivot, double3 axisOrigin, double3 axisDirection);

    bool updateTransform(double4x4 const& transform) override;
    void updateTemporaryDrawables() override;
    void cancel() override;
    bool commit() override;
    void selectionDidUpdate() override;
    void showInputPanel() override;

    double4x4 gizmoTransform = double4x4::identity();
    std::shared_ptr<RotateGizmoManipulator3D> gizmo;
    std::shared_ptr<Workplane> basePlane;
    double3 pivot;
    // Outside the document until the commit adds it.
    std::shared_ptr<PlaneElement> planeElement;
};

}  // namespace zp
