// The sweep tool: selected sketch contours (the profiles) swept along selected
// sketch curves (the path) into new solids; tried on every fitting selection,
// recorded at commit with the profiles' sketch hidden.
#pragma once

#include "engine/tools/inputmanagerwithselection.h"
#include "engine/tools/newbodytrial.h"
#include "engine/tools/selectionresults.h"

#include <memory>

namespace zp {

struct AtomicDrawableGeometry;

class SweptBodyInputManager : public InputManagerWithSelection {
public:
    SweptBodyInputManager();
    static std::shared_ptr<InputManager> create();

    void cancel() override;
    bool commit() override;
    void showPreview() override;
    void selectionDidUpdate() override;
    void showInputPanel() override;

    // Of the last selection change; null when it did not fit.
    std::shared_ptr<ContourElementsAndWorkplane> input;
    // The guides the sweep draws.
    std::shared_ptr<AtomicDrawableGeometry> preview;

private:
    NewBodyOperation operation() const;
};

}  // namespace zp
