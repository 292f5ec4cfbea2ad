// The hollow tool: the selected faces are left open and their bodies become shells
// of the typed or dragged wall thickness, previewed on each value.
#pragma once

#include "engine/tools/bodyfaces.h"
#include "engine/tools/inputmanagerwithselection.h"

#include <memory>
#include <vector>

namespace zp {

class ArrowManipulator3D;

class HollowInputManager : public InputManagerWithSelection {
public:
    static constexpr int64_t kSizeId = 10;
    static constexpr double kZeroSize = 1e-8;

    HollowInputManager();
    static std::shared_ptr<InputManager> create();

    void selectionDidUpdate() override;
    void showInputPanel() override;
    void updateValue(int64_t uniqueInputId, double value) override;
    void updateTemporaryDrawables() override;
    bool commit() override;
    void cancel() override;

    // Records the hollowing of every target by the thickness; false when the kernel refused.
    bool createHollow(double thickness);

    std::shared_ptr<ArrowManipulator3D> arrow;
    std::vector<BodyFaces> targets;
    // The last thickness that previewed without error.
    double size = 0;

private:
    // Whether the last thickness tried was refused, which the message area then says.
    bool refused = false;
};

}  // namespace zp
