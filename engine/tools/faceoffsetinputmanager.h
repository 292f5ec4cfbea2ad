// The move face tool: the selected faces pushed or pulled along the arrow of the
// first face, smooth neighbours moving with them, previewed on each distance.
#pragma once

#include "engine/tools/bodyfaces.h"
#include "engine/tools/inputmanagerwithselection.h"

#include <memory>
#include <vector>

namespace zp {

class ArrowManipulator3D;

class FaceOffsetInputManager : public InputManagerWithSelection {
public:
    static constexpr int64_t kDistanceId = 12;
    static constexpr double kZeroDistance = 1e-8;

    FaceOffsetInputManager();
    static std::shared_ptr<InputManager> create();

    void selectionDidUpdate() override;
    void showInputPanel() override;
    void updateValue(int64_t uniqueInputId, double value) override;
    void updateTemporaryDrawables() override;
    bool commit() override;
    void cancel() override;

    std::shared_ptr<ArrowManipulator3D> arrow;
    std::vector<BodyFaces> bodyFaces;
    // The last distance whose preview succeeded: what the commit applies.
    double distance = 0;
};

}  // namespace zp
