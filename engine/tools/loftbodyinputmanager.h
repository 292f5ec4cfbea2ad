// The loft tool: a new solid through two selected sketch contours (the sections),
// from the first selected to the second; tried on every fitting selection,
// recorded at commit with the last section's sketch hidden.
#pragma once

#include "engine/tools/inputmanagerwithselection.h"
#include "engine/tools/newbodytrial.h"
#include "engine/tools/selectionresults.h"

#include <memory>

namespace zp {

struct AtomicDrawableGeometry;

class LoftBodyInputManager : public InputManagerWithSelection {
public:
    LoftBodyInputManager();
    static std::shared_ptr<InputManager> create();

    void cancel() override;
    bool commit() override;
    void showPreview() override;
    void selectionDidUpdate() override;
    void showInputPanel() override;

    // Of the last selection change, in selection order; null when it did not fit.
    std::shared_ptr<ContourAndWorkplanes> input;
    // The guides the loft draws.
    std::shared_ptr<AtomicDrawableGeometry> preview;

private:
    NewBodyOperation operation() const;
};

}  // namespace zp
