// The offset-plane tool: a new construction plane parallel to a selected plane or
// planar face, moved along its normal by a typed or dragged distance.
#pragma once

#include "engine/tools/inputmanagerwithselection.h"
#include "engine/workplane.h"

#include <cstdint>
#include <memory>

namespace zp {

class ArrowManipulator3D;
class PlaneElement;

class OffsetPlaneInputManager : public InputManagerWithSelection {
public:
    static constexpr int64_t kOffsetId = 39;

    OffsetPlaneInputManager();
    static std::shared_ptr<InputManager> create();

    void updateValue(int64_t uniqueInputId, double value) override;
    void updateTemporaryDrawables() override;
    void cancel() override;
    bool commit() override;
    void selectionDidUpdate() override;
    void showInputPanel() override;

    std::shared_ptr<ArrowManipulator3D> arrow;
    // The selected plane, shared with the selection's answer.
    std::shared_ptr<Workplane> basePlane;
    // Outside the document until the commit adds it.
    std::shared_ptr<PlaneElement> planeElement;
    // Metres along the base plane's normal.
    double offset = 0;

private:
    // Set while the tool itself puts the arrow back to 0, whose echo is no user input.
    bool resettingArrow = false;
};

}  // namespace zp
